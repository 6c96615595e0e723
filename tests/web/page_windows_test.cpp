// Windows that pages open, as a user sees them: the size the page asked for
// (window.open with width and height) or else a useful one, centred on the
// launcher's monitor, titled with the page's title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

// Last: X11's macros (None, Bool) would break the test framework's own names.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace vantelo::test {
namespace {

struct Opening {
    const char* name;
    const char* element;  // what the click in the box hits
    int width, height;    // the inner size the window must have; 0: the default
};

void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }

const std::string kFill = "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block'";

GtkWidget* PageWindow() {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = windows; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && GTK_WIDGET(l->data) != CurrentWindow()->window() &&
            gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL)
            found = GTK_WIDGET(l->data);
    g_list_free(windows);
    return found;
}

class PageWindows : public ::testing::TestWithParam<Opening> {};

TEST_P(PageWindows, HaveTheAskedOrADefaultSizeCentredOnTheLaunchersMonitorAndThePagesTitle) {
    const Opening& opening = GetParam();
    ContentServer server;
    server.Put("/index.html",
               HtmlPage("Home",
                        "<a id=blank href='/episode.html' target='_blank' " + kFill +
                            ">episode</a>"
                            "<button id=sized onclick=\"window.open('/episode.html','','width=500,height=350')\" " +
                            kFill + ">small</button>"));
    server.Put("/episode.html", HtmlPage("第2集", "<p>episode two</p>"));
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    RunScript(BoxView(), std::string("document.getElementById('") +
                             (std::string(opening.element) == "blank" ? "sized" : "blank") + "').style.display='none'");
    ClickWidget(BrowserBox().widget);
    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1 && PageWindow(); }));
    GtkWidget* window = PageWindow();
    WaitUntilSettled(window);
    PumpFor(std::chrono::milliseconds(500));  // the page's own wishes, if any, have come

    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                                               gtk_widget_get_window(CurrentWindow()->window())),
                             &area);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    if (opening.width) {
        EXPECT_EQ(width, opening.width);
        EXPECT_EQ(height, opening.height);
    } else {
        // Where the page asked nothing: four fifths of the work area, never
        // smaller than the launcher's own 752 × 486 where that fits.
        EXPECT_EQ(width, std::min(area.width, std::max(area.width * 4 / 5, 752)));
        EXPECT_EQ(height, std::min(area.height, std::max(area.height * 4 / 5, 486)));
        EXPECT_GE(width, 752);
    }
    const GdkRectangle outer = OuterRectangle(window);
    EXPECT_NEAR(outer.x + outer.width / 2.0, area.x + area.width / 2.0, 1.0);
    EXPECT_NEAR(outer.y + outer.height / 2.0, area.y + area.height / 2.0, 1.0);
    EXPECT_TRUE(PumpUntil([&] { return std::string(gtk_window_get_title(GTK_WINDOW(window)) ?: "") == "第2集"; }));
}

INSTANTIATE_TEST_SUITE_P(Openings, PageWindows,
                         ::testing::Values(Opening{"TargetBlankLink", "blank", 0, 0},
                                           Opening{"WindowOpenWithASize", "button", 500, 350}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageWindowViews, AWindowClosedBeforeItShowsLeavesNoViewBehind) {
    ContentServer server;
    server.Put("/index.html", HtmlPage("Home", "<button onclick=\"var w=window.open('/episode.html');w.close();"
                                               "document.title='closed'\" " +
                                                   kFill + ">x</button>"));
    server.Put("/episode.html", HtmlPage("episode"));
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    // Every view the page closes is watched from the moment the engine asks for
    // its close until it is freed.
    static int closed = 0, freed = 0;
    const guint close = g_signal_lookup("close", WEBKIT_TYPE_WEB_VIEW);
    const gulong hook = g_signal_add_emission_hook(
        close, 0,
        [](GSignalInvocationHint*, guint, const GValue* params, gpointer) -> gboolean {
            ++closed;
            g_object_weak_ref(
                G_OBJECT(g_value_get_object(&params[0])), [](gpointer, GObject*) { ++freed; }, nullptr);
            return TRUE;
        },
        nullptr, nullptr);
    ClickWidget(BrowserBox().widget);
    ASSERT_TRUE(WaitForTitle(BoxView(), "closed"));
    EXPECT_TRUE(PumpUntil([] { return closed == 1 && freed == 1 && OpenPageWindowCount() == 0; }))
        << closed << " closed, " << freed << " freed, " << OpenPageWindowCount() << " page windows";
    g_signal_remove_emission_hook(close, hook);
}

// A page cannot flood the desktop with windows: one click gets a few, a page
// with no click gets none.
TEST(PageWindowFlood, OneClickThatOpensAHundredGetsAFewAndNoClickGetsNone) {
    ContentServer server;
    server.Put("/index.html",
               HtmlPage("Home",
                        "<button onclick=\"var n=0;for(var i=0;i<100;i++)if(window.open('/episode.html?'+i))n++;"
                        "document.title='opened '+n\" " +
                            kFill +
                            ">flood</button>"
                            "<script>setTimeout(function(){var n=0;for(var i=0;i<5;i++)"
                            "if(window.open('/episode.html?auto'+i))n++;document.title='no click opened '+n},"
                            "100)</script>"));
    server.Put("/episode.html", HtmlPage("episode"));
    server.Start();
    LoadLauncher();
    // The page's own opens, with no click, have all been tried once its timer
    // has said how many got a window: each is granted or refused before
    // window.open returns.
    ASSERT_TRUE(PumpUntil([] { return Title(BoxView()).starts_with("no click opened "); }, std::chrono::seconds(15)))
        << Title(BoxView());
    EXPECT_EQ(Title(BoxView()), "no click opened 0");
    EXPECT_EQ(OpenPageWindowCount(), 0);

    ClickWidget(BrowserBox().widget);
    ASSERT_TRUE(WaitForTitle(BoxView(), "opened 3")) << Title(BoxView()) << ", " << OpenPageWindowCount() << " windows";
    EXPECT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 3; }));
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(OpenPageWindowCount(), 3);

    // A second later the user's next click opens windows again (those over the
    // launcher closed first, so that the click reaches it).
    BrowserView::CloseWindowsOfPages();
    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 0; }));
    PumpFor(std::chrono::milliseconds(1100));
    RunScript(BoxView(), "document.title='Home'");
    ClickWidget(BrowserBox().widget);
    EXPECT_TRUE(WaitForTitle(BoxView(), "opened 3"));
    EXPECT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 3; }));
}

// What refuses a window no click asked for is the launcher's own rule, not
// only the engine's setting: with the engine's pop-up blocking off (here, in
// the test; the launcher leaves it on), the engine asks for a window opened on
// load and one opened from a timer, and the page gets none; a click on the
// same page still gets its window.
TEST(PageWindowFlood, NoClickGetsNoneEvenWithTheEnginesOwnBlockingOff) {
    ContentServer server;
    server.Put("/index.html", HtmlPage("Home"));
    server.Put(
        "/alone.html",
        HtmlPage("Alone",
                 "<button onclick=\"document.title=window.open('/episode.html')?'click opened':'click refused'\" " +
                     kFill +
                     ">open</button>"
                     "<script>var said=[];function tried(how){said.push(how+(window.open('/episode.html?'+how)?"
                     "' opened':' refused'));if(said.length==2)document.title=said.join(', ')}"
                     "onload=function(){tried('load');setTimeout(function(){tried('timer')},0)}</script>"));
    server.Put("/episode.html", HtmlPage("episode"));
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    WebKitSettings* settings = webkit_web_view_get_settings(BoxView());
    // On as the launcher leaves it; off for this test alone.
    ASSERT_FALSE(webkit_settings_get_javascript_can_open_windows_automatically(settings));
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // Every window the engine asks the launcher for.
    static int asked = 0;
    const guint create = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
    const gulong hook = g_signal_add_emission_hook(
        create, 0, [](GSignalInvocationHint*, guint, const GValue*, gpointer) -> gboolean { return ++asked, TRUE; },
        nullptr, nullptr);

    WriteBoxAddress(server.Base() + "/alone.html");
    ASSERT_TRUE(PumpUntil([] { return Title(BoxView()).find(", ") != std::string::npos; }, std::chrono::seconds(15)))
        << Title(BoxView());
    ASSERT_EQ(Title(BoxView()), "load refused, timer refused");
    EXPECT_EQ(asked, 2);  // the engine let both through to the launcher
    EXPECT_EQ(OpenPageWindowCount(), 0);

    ClickWidget(BrowserBox().widget);
    EXPECT_TRUE(WaitForTitle(BoxView(), "click opened")) << Title(BoxView());
    EXPECT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1; }));
    EXPECT_EQ(asked, 3);
    g_signal_remove_emission_hook(create, hook);
}

// The context menu's new window items open one window, as a link with a
// target does: the page asked for in it, and no second, empty one.
struct MenuOpening {
    const char* name;
    const char* element;  // what the right click hits
    const char* item;     // the engine's label, mnemonic taken out
    const char* path;     // what the new window must show
};

void PrintTo(const MenuOpening& o, std::ostream* os) { *os << o.name; }

// A right click on the middle of the page's element, through XTEST.
void RightClickElement(WebKitWebView* view, const std::string& id) {
    const std::string rect = RunScript(view, "(function(){var r=document.getElementById('" + id +
                                                 "').getBoundingClientRect();return Math.round(r.left+r.width/2)+' '+"
                                                 "Math.round(r.top+r.height/2)})()");
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(rect.c_str(), "%d %d", &x, &y), 2) << rect;
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &originX, &originY);
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XTestFakeMotionEvent(d, -1, originX + x, originY + y, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XFlush(d);
    SyncInput();
}

// The menu shown now, if any: the toolkit puts each in a pop-up window.
GtkWidget* ShownMenu() {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* menu = nullptr;
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && child && GTK_IS_MENU(child)) menu = child;
    }
    g_list_free(windows);
    return menu;
}

std::string LabelOf(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget)) return "";
    std::string found;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l && found.empty(); l = l->next) found = LabelOf(GTK_WIDGET(l->data));
    g_list_free(children);
    return found;
}

GtkWidget* MenuItemLabelled(GtkWidget* menu, const std::string& label, std::string* seen) {
    GtkWidget* item = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l; l = l->next) {
        const std::string text = LabelOf(GTK_WIDGET(l->data));
        *seen += "[" + text + "]";
        if (text == label && gtk_widget_get_visible(GTK_WIDGET(l->data))) item = GTK_WIDGET(l->data);
    }
    g_list_free(children);
    return item;
}

// Every top-level window shown now but MainWindow, with or without a page.
std::vector<GtkWidget*> ShownWindowsButMainWindow() {
    std::vector<GtkWidget*> shown;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && GTK_WIDGET(l->data) != CurrentWindow()->window() &&
            gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL)
            shown.push_back(GTK_WIDGET(l->data));
    g_list_free(windows);
    return shown;
}

// The toolkit's warnings, kept for the test to look at instead of ending it.
std::vector<std::string>& ToolkitWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

gboolean KeepToolkitWarning(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (!domain || std::string(domain) != "Gtk" || !(level & G_LOG_LEVEL_WARNING)) return TRUE;  // fatal, as ever
    ToolkitWarnings().push_back(message);
    return FALSE;
}

class ContextMenuWindows : public ::testing::TestWithParam<MenuOpening> {};

TEST_P(ContextMenuWindows, OpenExactlyOneWindowWithThePage) {
    const MenuOpening& opening = GetParam();
    ContentServer server;
    server.Put("/index.html",
               HtmlPage("Home",
                        "<a id=link href='/episode.html' style='display:block;width:300px;height:120px'>episode</a>"
                        "<video id=video src='/episode.webm' style='display:block;width:300px;height:120px;"
                        "background:black'></video>"));
    server.Put("/episode.html", HtmlPage("第2集", "<p>episode two</p>"));
    server.Put("/episode.webm", "not a film");
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    ToolkitWarnings().clear();
    g_test_log_set_fatal_handler(KeepToolkitWarning, nullptr);

    // The engine's own items asked for their window to be shown twice, and a
    // second show puts the page's view in a second, empty window.
    static int readyToShow = 0;
    readyToShow = 0;
    const guint ready = g_signal_lookup("ready-to-show", WEBKIT_TYPE_WEB_VIEW);
    const gulong hook = g_signal_add_emission_hook(
        ready, 0,
        [](GSignalInvocationHint*, guint, const GValue*, gpointer) -> gboolean { return ++readyToShow, TRUE; }, nullptr,
        nullptr);

    RightClickElement(BoxView(), opening.element);
    ASSERT_TRUE(PumpUntil([] { return ShownMenu() != nullptr; })) << "no context menu";
    std::string seen;
    GtkWidget* item = MenuItemLabelled(ShownMenu(), opening.item, &seen);
    ASSERT_TRUE(item) << "menu: " << seen;
    const std::string asked = std::string("GET ") + opening.path + " ";
    const auto askedCount = [&] { return server.Count(asked); };
    const auto askedBefore = askedCount();  // the box's video asks for its source itself
    ClickWidget(item);

    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1 && PageWindow(); }));
    WaitUntilSettled(PageWindow());
    PumpFor(std::chrono::milliseconds(1000));  // a second window, if one comes, has come
    const std::vector<GtkWidget*> shown = ShownWindowsButMainWindow();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(OpenPageWindowCount(), 1);
    GtkWidget* page = shown.empty() ? nullptr : gtk_bin_get_child(GTK_BIN(shown.front()));
    ASSERT_TRUE(page && WEBKIT_IS_WEB_VIEW(page)) << "the new window holds no page";
    EXPECT_TRUE(PumpUntil([&] {
        return std::string(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page)) ?: "") == server.Base() + opening.path;
    })) << webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page));
    // The new window's page came from the test's server.
    EXPECT_TRUE(PumpUntil([&] { return askedCount() > askedBefore; })) << asked;
    g_signal_remove_emission_hook(ready, hook);
    EXPECT_LE(readyToShow, 1) << "the new window was asked to show " << readyToShow << " times";
    g_test_log_set_fatal_handler(nullptr, nullptr);
    for (const std::string& warning : ToolkitWarnings()) ADD_FAILURE() << "Gtk-WARNING: " << warning;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ContextMenuWindows,
    ::testing::Values(MenuOpening{"OpenLinkInNewWindow", "link", "Open Link in New Window", "/episode.html"},
                      MenuOpening{"OpenVideoInNewWindow", "video", "Open Video in New Window", "/episode.webm"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
