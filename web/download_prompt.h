#pragma once
// Downloads the user can see: a response the engine cannot show (an attachment,
// a link with `download`, a file of a type no page shows) first asks where to
// save it, in a file chooser opened in the user's download folder with the
// name the site suggests; nothing is written before the user says where. One
// chooser asks at a time: downloads that come meanwhile are cancelled, and it
// says so. Then a small window shows its progress with a button to cancel it,
// and says when it is done, with a button that opens its folder, or that it
// failed. The bytes go to a part file first (`download_file.h`), so a file of
// the chosen name is replaced only by a whole download. Closing the launcher
// while one runs asks whether to stop it.
#include <webkit2/webkit2.h>

#include <string>

namespace vantelo {

// Every download of `context` asks first; once per context.
void AskBeforeDownloads(WebKitWebContext* context);

// The folder the chooser opens in: the desktop's download folder, else
// ~/Downloads, else the home folder, whichever exists first.
std::string DownloadFolder();

// Name of the progress window's widget, for the desktop's tools and for tests.
inline constexpr const char* kDownloadWindowName = "vantelo-download";
// Likewise for the question whether to stop the downloads when the launcher closes.
inline constexpr const char* kDownloadQuitQuestionName = "vantelo-download-quit";

}  // namespace vantelo
