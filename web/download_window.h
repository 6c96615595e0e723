#pragma once
// The small window of one download: its progress with a button that cancels
// it, then that it is done, with a button that opens its folder, or that it
// failed. Closing it while the download runs cancels the download.
#include <gtk/gtk.h>

#include <memory>

#include "web/download_list.h"

namespace vantelo {

// Name of the window's widget, for the desktop's tools and for tests.
inline constexpr const char* kDownloadWindowName = "vantelo-download";

// Shows the window, which owns the download from now on; over `parent` (the
// window whose page started it) where there is one.
void ShowDownloadWindow(std::unique_ptr<Download> download, GtkWindow* parent);

}  // namespace vantelo
