#pragma once
// The program's one door to the engine. A BrowserView is the engine's view of
// web pages inside the BrowserBox: WebKitGTK with the box's settings, a session
// that outlives the program, windows of its own for the pages that open them,
// the engine's dialogs, full screen for video, and the launcher's own error
// page. Whatever above web/ concerns the engine goes through here: nothing
// else there names WebKit.
#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_geometry.h"
#include "web/view_settings.h"

namespace vantelo {

class ViewNavigation;

class BrowserView {
public:
    using FullScreenChanged = std::function<void(bool entering)>;

    // Before the toolkit starts any thread: the engine's environment, which its
    // first view reads.
    static void PrepareEngine();
    // nullptr when the engine's view cannot be made. Windows that its pages
    // open are no smaller than `newWindowsAtLeast` where the page asks no size.
    static BrowserView* Create(const HtmlViewerSettings& settings, FullScreenChanged onFullScreen,
                               Size newWindowsAtLeast);
    // Closes the windows pages opened, and frees the views made for windows
    // that never showed; done when MainWindow goes.
    static void CloseWindowsOfPages();
    // Lets go of the engine's session once the last view is gone (at shutdown).
    static void ReleaseEngine();
    // Whether pages run in the engine's sandbox.
    static bool PagesSandboxed();
    // The downloads of every view: whether any still runs, the names of those
    // that do, and stopping them all, their part files gone (the program ends).
    static bool DownloadsRunning();
    static std::vector<std::string> RunningDownloads();
    static void StopDownloads();

    GtkWidget* widget() const { return view_; }
    // Stores a copy of the address and starts a navigation to it at once; the
    // text goes to the engine as it is (an empty one included). Only web
    // addresses (http, https) are loaded: an address with any other scheme
    // gets the error page that says so, and nothing of it loads or runs.
    void Navigate(const std::string& address);
    const std::string& address() const;
    // The error page for an address that could not be had: it names the file
    // `fileAddress` and says why (`why`, an error of G_IO_ERROR's or
    // G_RESOLVER_ERROR's). Its retry, and a reload, run `retry`.
    void ShowUnfetchedAddress(const std::string& fileAddress, const GError* why, std::function<void()> retry);
    // The error page for an address file larger than the launcher reads
    // (`limit` bytes): it names the file and the limit, and offers no retry,
    // since the file would be as large again. A reload runs `retry`, so that
    // the engine never loads the file itself.
    void ShowTooLargeAddressFile(const std::string& fileAddress, std::size_t limit, std::function<void()> retry);
    // Called with its address after each page this view has loaded, the
    // launcher's error pages aside.
    void WhenLoaded(std::function<void(const std::string& address)> loaded);
    bool fullScreen() const { return fullScreen_; }

    // Esc while the engine shows a dialog over the page: nothing without one;
    // with one, true when the dialog was dismissed now, false when the key goes
    // on to the dialog (which closes on it).
    std::optional<bool> EscapeDialog();
    // Tab in a dialog over the page: its next (previous) field, after the last
    // the first; false without a dialog.
    bool MoveFocusInDialog(bool backwards);

    // The Tab key being handled now goes on to the page.
    void NoteTabForPage();
    // Whether the key being handled now is that Tab coming back: the engine
    // hands a key back to the window when the page leaves it unhandled, and a
    // Tab that took the focus out of the page comes back so, after the focus
    // has moved. The page sees it once more and lets it go, so that its next
    // key is its own again.
    bool TakeBackTab();

    // Zoom of text for the five FontSize steps, 0 smallest to 4 largest.
    static double TextZoomFor(int fontSize);

private:
    BrowserView() = default;
    static void Destroyed(gpointer self);
    static gboolean OnEnterFullScreen(GtkWidget*, gpointer self);
    static gboolean OnLeaveFullScreen(GtkWidget*, gpointer self);

    GtkWidget* view_ = nullptr;
    ViewNavigation* navigation_ = nullptr;  // the view's, which owns it
    bool fullScreen_ = false;
    FullScreenChanged onFullScreen_;
    std::optional<guint32> tabForPage_;  // the time of the Tab gone on to the page
};

}  // namespace vantelo
