// The keys and mouse buttons a browser gives its users, in the box and in the
// windows its pages open, sent as real input through the display server: what
// the view does, and that the page never sees them (it reports every key,
// button and wheel event it gets to the test's server).
#include <gtest/gtest.h>
// After the test's own headers: X11 defines None.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/socket.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/scripted_server.h"

namespace vantelo::test {
namespace {

// Reports to /ev/ what reaches the page: keys, buttons, wheel, pastes.
const std::string kReporter =
    "<script>function r(w){fetch('/ev/'+w).catch(function(){})}"
    "['mousedown','mouseup','click','auxclick','paste','wheel','contextmenu'].forEach(function(t){"
    "addEventListener(t,function(e){r(t+'-'+(e.button===undefined?'':e.button))},true)});"
    "addEventListener('keydown',function(e){r('keydown-'+e.key)},true);"
    "addEventListener('mouseover',function(e){if(e.target.id)r('over-'+e.target.id)},true);</script>";

std::string LinkPage(const std::string& title, const std::string& next) {
    return HtmlPage(title, "<a id=link href='" + next +
                               "' style='display:block;width:300px;height:80px;background:#ddd'>next</a>"
                               "<div id=empty style='height:150px'></div><span id=text>Text</span>" +
                               kReporter);
}

Display* X() {
    static Display* d = XOpenDisplay(DisplayName().c_str());
    return d;
}

// The middle of the page's element `id`, on the screen.
GdkPoint PointOf(WebKitWebView* view, const std::string& id) {
    const std::string rect = RunScript(view, "(function(){var r=document.getElementById('" + id +
                                                 "').getBoundingClientRect();return Math.round(r.left+r.width/2)+' '+"
                                                 "Math.round(r.top+r.height/2)})()");
    int x = 0, y = 0, originX = 0, originY = 0;
    std::sscanf(rect.c_str(), "%d %d", &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &originX, &originY);
    return GdkPoint{originX + x, originY + y};
}

void MoveTo(GdkPoint p) {
    XTestFakeMotionEvent(X(), -1, p.x, p.y, CurrentTime);
    XFlush(X());
    SyncInput();
}

void Button(unsigned button) {
    XTestFakeButtonEvent(X(), button, True, CurrentTime);
    XTestFakeButtonEvent(X(), button, False, CurrentTime);
    XFlush(X());
    SyncInput();
}

class PageInput : public ::testing::Test {
protected:
    ContentServer server{80};
    void SetUp() override {
        server.Put("/index.html", LinkPage("A", "/b.html"));
        server.Put("/b.html", LinkPage("B", "/c.html"));
        server.Put("/c.html", LinkPage("C", "/index.html"));
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("A"));
    }
    // What reached the page since the last look, apart from the pointer's
    // coming over an element and the modifier keys themselves.
    std::vector<std::string> PageSaw() {
        std::vector<std::string> seen;
        const std::vector<std::string> requests = server.Requests();
        for (std::size_t i = looked_; i < requests.size(); ++i) {
            const std::string& r = requests[i];
            if (!r.starts_with("GET /ev/") || r.starts_with("GET /ev/over-")) continue;
            if (r.starts_with("GET /ev/keydown-Alt ") || r.starts_with("GET /ev/keydown-Control ") ||
                r.starts_with("GET /ev/keydown-Shift "))
                continue;
            seen.push_back(r.substr(8, r.find(' ', 8) - 8));
        }
        looked_ = requests.size();
        return seen;
    }
    void Settle() {
        PumpUntil([] { return !webkit_web_view_is_loading(BoxView()); });
        PumpFor(std::chrono::milliseconds(300));  // time for a navigation or an event that should not come
        PumpUntil([] { return !webkit_web_view_is_loading(BoxView()); });
    }
    // The pointer over the box's link, once the page has seen it come (and so
    // the view knows the link under it); what the page saw so far put aside.
    void HoverOverLink() {
        MoveTo(PointOf(BoxView(), "link"));
        PumpUntil([&] { return server.Count("GET /ev/over-link ") > 0; });
        PumpFor(std::chrono::milliseconds(100));
        PageSaw();
    }
    // The box on page B, come from A: it can go back.
    void ToB() {
        ClickElement(BoxView(), "link");
        ASSERT_TRUE(WaitForTitle(BoxView(), "B"));
        PageSaw();
    }
    // The box on A again, back from B: it can go forward.
    void BackFromB() {
        ToB();
        webkit_web_view_go_back(BoxView());
        ASSERT_TRUE(WaitForTitle(BoxView(), "A"));
        Settle();
        PageSaw();
    }
    std::size_t looked_ = 0;
};

enum class History { Empty, CanGoBack, CanGoForward };

struct HistoryCase {
    const char* name;
    History history;
    unsigned button;  // a mouse button over `over`, or 0 for `key`
    const char* over;
    guint key, modifiers;
    const char* title;  // where the box is afterwards
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class HistoryInput : public PageInput, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryInput, MovesThroughTheHistoryAndNeverReachesThePage) {
    const HistoryCase& c = GetParam();
    if (c.history == History::CanGoBack) ToB();
    if (c.history == History::CanGoForward) BackFromB();
    PageSaw();
    if (c.button) {
        MoveTo(PointOf(BoxView(), c.over));
        Button(c.button);
    } else {
        ClickElement(BoxView(), "empty");  // the page has the keys
        Settle();
        PageSaw();
        PressKey(c.key, c.modifiers);
    }
    EXPECT_TRUE(WaitForTitle(BoxView(), c.title, 5)) << Title(BoxView());
    Settle();
    EXPECT_EQ(Title(BoxView()), c.title);
    EXPECT_EQ(PageSaw(), std::vector<std::string>{});
}

const HistoryCase kHistory[] = {
    {"Button8OverALink", History::CanGoBack, 8, "link", 0, 0, "A"},
    {"Button8OverEmptySpace", History::CanGoBack, 8, "empty", 0, 0, "A"},
    {"Button9OverALink", History::CanGoForward, 9, "link", 0, 0, "B"},
    {"Button9OverEmptySpace", History::CanGoForward, 9, "empty", 0, 0, "B"},
    {"Button8WithoutHistoryFollowsNothing", History::Empty, 8, "link", 0, 0, "A"},
    {"Button9WithoutHistoryFollowsNothing", History::CanGoBack, 9, "link", 0, 0, "B"},
    {"AltLeft", History::CanGoBack, 0, nullptr, GDK_KEY_Left, GDK_MOD1_MASK, "A"},
    {"AltRight", History::CanGoForward, 0, nullptr, GDK_KEY_Right, GDK_MOD1_MASK, "B"},
    {"AltLeftWithoutHistory", History::Empty, 0, nullptr, GDK_KEY_Left, GDK_MOD1_MASK, "A"},
    {"AltRightWithoutHistory", History::CanGoBack, 0, nullptr, GDK_KEY_Right, GDK_MOD1_MASK, "B"},
};

INSTANTIATE_TEST_SUITE_P(Box, HistoryInput, ::testing::ValuesIn(kHistory),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) {
                             return std::string(info.param.name);
                         });

struct ZoomCase {
    const char* name;
    std::vector<std::pair<guint, guint>> keys;  // keyval, modifiers
    int wheel;                                  // Ctrl with the wheel: notches up (+) or down (-)
    double level;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class ZoomInput : public PageInput, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomInput, ZoomsInStepsWithinItsLimitsAndNeverReachesThePage) {
    const ZoomCase& c = GetParam();
    const double textBefore =
        std::stod("0" + RunScript(BoxView(), "document.getElementById('text').getBoundingClientRect().height"));
    ClickElement(BoxView(), "empty");
    Settle();
    PageSaw();
    for (const auto& [key, modifiers] : c.keys) PressKey(key, modifiers);
    if (c.wheel) {
        MoveTo(PointOf(BoxView(), "empty"));
        SetKey(GDK_KEY_Control_L, true);
        for (int i = 0; i < std::abs(c.wheel); ++i) Button(c.wheel > 0 ? 4 : 5);
        SetKey(GDK_KEY_Control_L, false);
    }
    EXPECT_TRUE(PumpUntil([&] { return std::abs(webkit_web_view_get_zoom_level(BoxView()) - c.level) < 1e-9; },
                          std::chrono::seconds(5)))
        << webkit_web_view_get_zoom_level(BoxView());
    // The page's text is drawn at that size.
    const std::string height = RunScript(BoxView(), "document.getElementById('text').getBoundingClientRect().height");
    const double textAfter = std::stod("0" + height);
    if (c.level > 1.0) {
        EXPECT_GT(textAfter, textBefore);
    } else if (c.level < 1.0) {
        EXPECT_LT(textAfter, textBefore);
    } else {
        EXPECT_DOUBLE_EQ(textAfter, textBefore);
    }
    Settle();
    EXPECT_EQ(PageSaw(), std::vector<std::string>{});
    EXPECT_EQ(Title(BoxView()), "A");
}

const ZoomCase kZoom[] = {
    {"CtrlPlus", {{GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK}}, 0, 1.1},
    {"CtrlEquals", {{GDK_KEY_equal, GDK_CONTROL_MASK}}, 0, 1.1},
    {"CtrlKeypadPlus", {{GDK_KEY_KP_Add, GDK_CONTROL_MASK}}, 0, 1.1},
    {"CtrlMinus", {{GDK_KEY_minus, GDK_CONTROL_MASK}}, 0, 0.9},
    {"CtrlKeypadMinus", {{GDK_KEY_KP_Subtract, GDK_CONTROL_MASK}}, 0, 0.9},
    {"CtrlZeroAfterThreeSteps",
     {{GDK_KEY_equal, GDK_CONTROL_MASK},
      {GDK_KEY_equal, GDK_CONTROL_MASK},
      {GDK_KEY_equal, GDK_CONTROL_MASK},
      {GDK_KEY_0, GDK_CONTROL_MASK}},
     0,
     1.0},
    {"CtrlWheelUpOneNotch", {}, 1, 1.1},
    {"CtrlWheelDownOneNotch", {}, -1, 0.9},
    {"CtrlWheelUpToTheLimit", {}, 20, 3.0},
    // Half the text's size: the engine draws a text-only zoom no smaller.
    {"CtrlWheelDownToTheLimit", {}, -20, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Box, ZoomInput, ::testing::ValuesIn(kZoom),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// Every step the keys take the zoom down is one the user sees: the page's
// text is drawn smaller at each, down to the last.
TEST_F(PageInput, EveryZoomStepDownDrawsTheTextSmaller) {
    ClickElement(BoxView(), "empty");
    Settle();
    auto height = [] {
        return std::stod("0" + RunScript(BoxView(), "document.getElementById('text').getBoundingClientRect().height"));
    };
    double level = webkit_web_view_get_zoom_level(BoxView());
    double drawn = height();
    for (int step = 1;; ++step) {
        PressKey(GDK_KEY_minus, GDK_CONTROL_MASK);
        // The last step leaves the level where it is.
        if (!PumpUntil([&] { return webkit_web_view_get_zoom_level(BoxView()) != level; },
                       std::chrono::milliseconds(500)))
            break;
        level = webkit_web_view_get_zoom_level(BoxView());
        const double now = height();
        EXPECT_LT(now, drawn) << "step " << step << " down, to " << level;
        drawn = now;
    }
    EXPECT_GT(level, 0.0);
}

// Reloads are told apart by what reaches the server: one past the cache asks
// for the page afresh, without a validator.
struct ReloadCase {
    const char* name;
    guint key, modifiers;
    bool pastTheCache;
};

std::string HttpDate() {
    char text[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&now));
    return text;
}

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadInput : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadInput, ReloadsThePageAndNeverReachesThePage) {
    const std::string page = LinkPage("R", "/b.html");
    ScriptedServer pages([&](int fd, const std::string& request) {
        std::string reply;
        if (request.starts_with("GET /ev/")) {
            reply = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        } else {
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                    "Date: " +
                    HttpDate() +
                    "\r\nLast-Modified: Sat, 12 Dec 2026 10:00:00 GMT\r\nETag: \"v1\"\r\nCache-Control: no-cache\r\n"
                    "Content-Length: " +
                    std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        }
        (void)send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    });
    ContentServer home{80};
    home.Put("/index.html", HtmlPage("Home"));
    home.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    WriteBoxAddress(pages.Address("/r.html"));
    ASSERT_TRUE(WaitForTitle(BoxView(), "R"));
    ClickElement(BoxView(), "empty");
    PumpUntil([&] { return pages.Requests().size() >= 3; }, std::chrono::seconds(3));  // the click's own reports
    const auto pageRequests = [&] {
        std::vector<std::string> found;
        for (const std::string& r : pages.Requests())
            if (r.starts_with("GET /r.html")) found.push_back(r);
        return found;
    };
    const auto pageSaw = [&] {
        std::vector<std::string> found;
        for (const std::string& r : pages.Requests())
            if (r.starts_with("GET /ev/keydown-") && !r.starts_with("GET /ev/keydown-Control ") &&
                !r.starts_with("GET /ev/keydown-Shift "))
                found.push_back(r.substr(0, r.find(' ', 4)));
        return found;
    };
    PressKey(GetParam().key, GetParam().modifiers);
    ASSERT_TRUE(PumpUntil([&] { return pageRequests().size() == 2; }, std::chrono::seconds(5)));
    ASSERT_TRUE(WaitForTitle(BoxView(), "R"));
    // Past the cache: asked afresh, with no validator; a plain reload is the
    // engine's ordinary one (it would revalidate a page it kept).
    const std::string again = pageRequests()[1];
    const bool fresh = again.find("Cache-Control: no-cache") != std::string::npos;
    const bool validated = again.find("If-None-Match:") != std::string::npos ||
                           again.find("If-Modified-Since:") != std::string::npos;
    EXPECT_EQ(fresh, GetParam().pastTheCache) << again;
    if (GetParam().pastTheCache) {
        EXPECT_FALSE(validated) << again;
    }
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(pageSaw(), std::vector<std::string>{});
}

const ReloadCase kReload[] = {
    {"F5", GDK_KEY_F5, 0, false},
    {"CtrlR", GDK_KEY_r, GDK_CONTROL_MASK, false},
    {"ShiftF5", GDK_KEY_F5, GDK_SHIFT_MASK, true},
    {"CtrlShiftR", GDK_KEY_r, GDK_CONTROL_MASK | GDK_SHIFT_MASK, true},
};

INSTANTIATE_TEST_SUITE_P(Box, ReloadInput, ::testing::ValuesIn(kReload),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

TEST_F(PageInput, AMiddleClickOnALinkOpensItInOneNewWindowAndPastesNothing) {
    // Something in the primary selection that a paste would put into the page.
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), "pasted", -1);
    ASSERT_TRUE(server.WaitForRequests(1));
    HoverOverLink();
    Button(2);
    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1; }));
    // The new window shows the link's page; the box stays where it was.
    WebKitWebView* opened = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* child = GTK_IS_BIN(l->data) ? gtk_bin_get_child(GTK_BIN(l->data)) : nullptr;
        if (child && WEBKIT_IS_WEB_VIEW(child) && WEBKIT_WEB_VIEW(child) != BoxView()) opened = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(windows);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(WaitForTitle(opened, "B"));
    Settle();
    EXPECT_EQ(OpenPageWindowCount(), 1);
    EXPECT_EQ(Title(BoxView()), "A");
    EXPECT_EQ(PageSaw(), std::vector<std::string>{});

    // In that window, the history keys are its own.
    ClickElement(opened, "link");
    ASSERT_TRUE(WaitForTitle(opened, "C"));
    ClickElement(opened, "empty");
    PressKey(GDK_KEY_Left, GDK_MOD1_MASK);
    EXPECT_TRUE(WaitForTitle(opened, "B"));
    MoveTo(PointOf(opened, "empty"));
    Button(9);
    EXPECT_TRUE(WaitForTitle(opened, "C"));
    EXPECT_EQ(Title(BoxView()), "A");
}

TEST_F(PageInput, AMiddleClickOnAScriptLinkOpensNothing) {
    server.Put("/script.html", HtmlPage("S", "<a id=link href='javascript:document.title=\"ran\"' "
                                             "style='display:block;width:300px;height:80px'>run</a>" +
                                                 kReporter));
    WriteBoxAddress("http://127.0.0.1/script.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), "S"));
    HoverOverLink();
    Button(2);
    Settle();
    EXPECT_EQ(OpenPageWindowCount(), 0);
    EXPECT_EQ(Title(BoxView()), "S");  // not run in the box either
    EXPECT_EQ(PageSaw(), std::vector<std::string>{});
}

TEST_F(PageInput, AMiddleClickAwayFromALinkIsThePagesOwn) {
    MoveTo(PointOf(BoxView(), "empty"));
    PumpFor(std::chrono::milliseconds(200));
    PageSaw();
    Button(2);
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& seen : PageSaw())
            if (seen == "mousedown-1") return true;
        return false;
    }));
    EXPECT_EQ(OpenPageWindowCount(), 0);
}

}  // namespace
}  // namespace vantelo::test
