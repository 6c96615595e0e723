#include "tests/support/page.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/main_window_description.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {

WebKitWebView* BoxView() { return WEBKIT_WEB_VIEW(BrowserBox().browser->widget()); }

namespace {
// Shared with the engine's callback, which may come after the wait gave up.
struct ScriptResult {
    bool done = false;
    std::string value;
};

void Finished(GObject* view, GAsyncResult* result, gpointer data) {
    auto* kept = static_cast<std::shared_ptr<ScriptResult>*>(data);
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value) {
        char* s = jsc_value_to_string(value);
        (*kept)->value = s ? s : "";
        g_free(s);
        g_object_unref(value);
    }
    (*kept)->done = true;
    delete kept;
}
}  // namespace

std::string RunScript(WebKitWebView* view, const std::string& script) {
    auto r = std::make_shared<ScriptResult>();
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, Finished,
                                        new std::shared_ptr<ScriptResult>(r));
    PumpUntil([&] { return r->done; }, std::chrono::seconds(10));
    return r->value;
}

std::string Title(WebKitWebView* view) {
    const char* t = webkit_web_view_get_title(view);
    return t ? t : "";
}

void LoadLauncher() {
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
}

bool LoadLauncherShowing(const std::string& title) {
    LoadLauncher();
    return WaitForTitle(BoxView(), title);
}

void WriteBoxAddress(const std::string& address) { WriteAddress(BrowserBox(), Text(address.data(), address.size())); }

bool WaitForVideoPast(double seconds) {
    return PumpUntil(
        [seconds] {
            PumpFor(std::chrono::milliseconds(100));
            return std::atof(RunScript(BoxView(), "document.getElementById('v').currentTime").c_str()) > seconds;
        },
        std::chrono::seconds(30));
}

std::string HtmlPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=utf-8><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

void ClickElement(WebKitWebView* view, const std::string& id) {
    const std::string rect = RunScript(view, "(function(){var r=document.getElementById('" + id +
                                                 "').getBoundingClientRect();return Math.round(r.left+r.width/2)+' '+"
                                                 "Math.round(r.top+r.height/2)})()");
    int x = 0, y = 0;
    if (std::sscanf(rect.c_str(), "%d %d", &x, &y) != 2) return;
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &originX, &originY);
    ClickAt(originX + x, originY + y);
}

std::string FocusedControl() {
    MainWindow* live = CurrentWindow();
    if (!live || !live->window()) return "";
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(live->window()));
    for (auto& c : live->controls()) {
        if (focus == c->widget) return c->record->name;
        if (focus && gtk_widget_is_ancestor(focus, c->widget)) return std::string("inside ") + c->record->name;
    }
    return "";
}

bool WaitForTitle(WebKitWebView* view, const std::string& title, int seconds) {
    return PumpUntil([&] { return Title(view) == title; }, std::chrono::seconds(seconds));
}

// The engine views of the program's own windows other than MainWindow.
std::vector<WebKitWebView*> PageWindowViews() {
    MainWindow* live = CurrentWindow();
    GList* windows = gtk_window_list_toplevels();
    std::vector<WebKitWebView*> views;
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* window = GTK_WIDGET(l->data);
        if ((live && window == live->window()) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL)
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (child && WEBKIT_IS_WEB_VIEW(child)) views.push_back(WEBKIT_WEB_VIEW(child));
    }
    g_list_free(windows);
    return views;
}

int OpenPageWindowCount() { return static_cast<int>(PageWindowViews().size()); }

}  // namespace vantelo::test
