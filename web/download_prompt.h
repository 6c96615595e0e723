#pragma once
// Downloads the user can see: a response the engine cannot show (an attachment,
// a link with `download`, a file of a type no page shows) first asks where to
// save it, in a file chooser opened in the user's download folder with the
// name the site suggests; nothing is written before the user says where. Then
// a small window shows its progress with a button to cancel it, and says when
// it is done, with a button that opens its folder, or that it failed.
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

}  // namespace vantelo
