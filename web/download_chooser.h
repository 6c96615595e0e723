#pragma once
// Downloads the user can see: a response the engine cannot show (an attachment,
// a link with `download`, a file of a type no page shows) first asks where to
// save it, in a file chooser opened in the user's download folder with the
// name the site suggests; nothing is written before the user says where. One
// chooser asks at a time: downloads that come meanwhile are cancelled, and it
// says so. Once the user has said where, the download goes on in its own
// window (download_window.h).
#include <webkit2/webkit2.h>

#include <string>

namespace vantelo {

// Every download of `context` asks first; connected once, when the session is made.
void AskBeforeDownloads(WebKitWebContext* context);

// The folder the chooser opens in: the desktop's download folder, else
// ~/Downloads, else the home folder, whichever exists first.
std::string DownloadFolder();

}  // namespace vantelo
