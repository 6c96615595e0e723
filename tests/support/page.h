#pragma once
// Looking into the page a WebKit view shows: its address, title and the
// result of a script, waiting on the main loop as a user would wait.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace vantelo::test {

WebKitWebView* BoxView();  // the BrowserBox's engine view
// Runs `script` in the page and gives its result as a string ("" on failure).
std::string RunScript(WebKitWebView* view, const std::string& script);
// Waits until the view's page has this title.
bool WaitForTitle(WebKitWebView* view, const std::string& title, int seconds = 15);
std::string Title(WebKitWebView* view);

// Starts the desktop and the shell, loads MainWindow and waits until it has settled.
void LoadLauncher();
// The same, and then until the box shows the page titled `title`; false if it never does.
bool LoadLauncherShowing(const std::string& title);
// The BrowserBox's address write, as a LinkButton's handler makes it.
void WriteBoxAddress(const std::string& address);

// Waits until the video element `v` of the box's page has played past
// `seconds`; false if it does not within 30 s.
bool WaitForVideoPast(double seconds);

// A small UTF-8 HTML page with this title and body.
std::string HtmlPage(const std::string& title, const std::string& body = "");
// A real click (XTEST) on the middle of the page's element with this id.
void ClickElement(WebKitWebView* view, const std::string& id);
// The name of the MainWindow control that has the focus, "inside NAME" when the
// focus lies deeper inside it (in a page), "" for none.
std::string FocusedControl();

// The windows pages have opened that are open now: top-level windows of the
// program's own, other than MainWindow, that hold an engine view.
int OpenPageWindowCount();
std::vector<WebKitWebView*> PageWindowViews();  // their engine views

}  // namespace vantelo::test
