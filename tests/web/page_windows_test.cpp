// Windows that pages open, as a user sees them: the size the page asked for
// (window.open with width and height) or else a useful one, centred on the
// launcher's monitor, titled with the page's title.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>

#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "window/controls.h"
#include "window/live_window.h"
#include "window/shell.h"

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
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && GTK_WIDGET(l->data) != CurrentWindow()->window &&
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
               HtmlPage("Home", "<a id=blank href='/episode.html' target='_blank' " + kFill + ">episode</a>"
                                "<button id=sized onclick=\"window.open('/episode.html','','width=500,height=350')\" " +
                                kFill + ">small</button>"));
    server.Put("/episode.html", HtmlPage("第2集", "<p>episode two</p>"));
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    RunScript(BoxView(), std::string("document.getElementById('") + (std::string(opening.element) == "blank" ? "sized" : "blank") +
                             "').style.display='none'");
    ClickWidget(FindControl("超文本浏览框1")->widget);
    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1 && PageWindow(); }));
    GtkWidget* window = PageWindow();
    WaitUntilSettled(window);
    PumpFor(std::chrono::milliseconds(500));  // the page's own wishes, if any, have come

    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                                               gtk_widget_get_window(CurrentWindow()->window)), &area);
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

INSTANTIATE_TEST_SUITE_P(Openings, PageWindows, ::testing::Values(
    Opening{"TargetBlankLink", "blank", 0, 0},
    Opening{"WindowOpenWithASize", "button", 500, 350}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageWindowViews, AWindowClosedBeforeItShowsLeavesNoViewBehind) {
    ContentServer server;
    server.Put("/index.html", HtmlPage("Home", "<button onclick=\"var w=window.open('/episode.html');w.close();"
                                               "document.title='closed'\" " + kFill + ">x</button>"));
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
            g_object_weak_ref(G_OBJECT(g_value_get_object(&params[0])), [](gpointer, GObject*) { ++freed; }, nullptr);
            return TRUE;
        },
        nullptr, nullptr);
    ClickWidget(FindControl("超文本浏览框1")->widget);
    ASSERT_TRUE(WaitForTitle(BoxView(), "closed"));
    EXPECT_TRUE(PumpUntil([] { return closed == 1 && freed == 1 && OpenPageWindowCount() == 0; }))
        << closed << " closed, " << freed << " freed, " << OpenPageWindowCount() << " page windows";
    g_signal_remove_emission_hook(close, hook);
}

}  // namespace
}  // namespace vantelo::test
