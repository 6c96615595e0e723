// The five captions at start: fetched from a real nginx on the content server's
// address, one after another, before the window is first shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window_description.h"
#include "remote/content_addresses.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/scripted_server.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

std::string Shown(const char* name) {
    return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(CurrentWindow()->Find(name)->widget))));
}

std::vector<std::string> CaptionsWhenMapped;

// When the X server maps MainWindow, just before its first paint.
gboolean RecordCaptionsOnMap(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    MainWindow* live = CurrentWindow();
    if (!live || GTK_WIDGET(g_value_get_object(&params[0])) != live->window()) return TRUE;
    for (const char* n : {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "按钮7"})
        CaptionsWhenMapped.push_back(Shown(n));
    return FALSE;  // the first map only
}

void LoadMainWindow() {
    g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, RecordCaptionsOnMap, nullptr, nullptr);
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
}

std::vector<std::string> CaptionRequests(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& line : log)
        if (line.find("/eyy/") != std::string::npos) out.push_back(line);
    return out;
}

TEST(StartupCaptions, AreTheFilesTextsExactlyAndShownFromTheFirstPaint) {
    ContentServer server;
    server.Put("/eyy/1.txt", "\xB5\xE7\xD3\xB0");                          // 电影 in GBK
    server.Put("/eyy/2.txt", std::string("ab\0cd", 5));                    // cut at the zero byte
    server.Put("/eyy/3.txt", "\xD7\xDB\xD2\xD5\r\n\xB6\xAF\xC2\xFE\r\n");  // 综艺 CR LF 动漫 CR LF
    server.Put("/eyy/4.txt", "  &Video  ");                                // blanks kept, V the access key
    server.Put("/eyy/5.txt", "ok\xFF"
                             "fine");  // not GBK in the middle
    server.Put("/index.html", "<html><body>home</body></html>");
    server.Start();
    StartDesktopAndShell();
    LoadMainWindow();

    EXPECT_EQ(LinkButton(1).caption, "电影");
    EXPECT_EQ(LinkButton(2).caption, "ab");
    EXPECT_EQ(LinkButton(3).caption, "综艺\r\n动漫\r\n");
    EXPECT_EQ(LinkButton(4).caption, "  &Video  ");
    EXPECT_EQ(Shown("按钮4"), "  Video  ");
    EXPECT_EQ(LinkButton(5).caption, "ok\xEF\xBF\xBD"
                                     "fine");
    EXPECT_EQ(Shown("按钮6"), "查看更多资源");
    EXPECT_EQ(Shown("按钮7"), "Pemrik专版");
    EXPECT_EQ(CaptionsWhenMapped, (std::vector<std::string>{"电影", "ab", "综艺\r\n动漫\r\n", "  Video  ",
                                                            "ok\xEF\xBF\xBD"
                                                            "fine",
                                                            "查看更多资源", "Pemrik专版"}));
    EXPECT_EQ(CaptionRequests(server.Requests()),
              (std::vector<std::string>{"GET /eyy/1.txt HTTP/1.0", "GET /eyy/2.txt HTTP/1.0", "GET /eyy/3.txt HTTP/1.0",
                                        "GET /eyy/4.txt HTTP/1.0", "GET /eyy/5.txt HTTP/1.0"}));
}

TEST(StartupCaptions, WithTheServerUnreachableTheWindowComesUpWithFiveEmptyCaptions) {
    StartDesktopAndShell();
    LoadMainWindow();
    for (const char* n : {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5"}) EXPECT_EQ(Shown(n), "") << n;
    EXPECT_EQ(Shown("按钮6"), "查看更多资源");
    EXPECT_EQ(Shown("按钮7"), "Pemrik专版");
    EXPECT_EQ(std::count(CaptionsWhenMapped.begin(), CaptionsWhenMapped.end(), "Vantelo"), 0);
}

// A not-found answer's text is the caption, but never a web page (nginx's own
// is one): no button shows HTML.
TEST(StartupCaptions, ANotFoundAnswersTextIsTheCaptionButNeverItsWebPage) {
    ContentServer server(80, "location = /eyy/3.txt { return 404; }\n"
                             "location = /eyy/5.txt { error_page 404 /empty-404.txt; return 404; }\n"
                             "location = /eyy/2.txt { error_page 404 /text-404.txt; return 404; }");
    server.Put("/empty-404.txt", "");
    server.Put("/text-404.txt", "not here");
    for (int n : {1, 4}) server.Put("/eyy/" + std::to_string(n) + ".txt", "caption " + std::to_string(n));
    server.Start();
    StartDesktopAndShell();
    LoadMainWindow();
    EXPECT_EQ(Shown("按钮1"), "caption 1");
    EXPECT_EQ(Shown("按钮2"), "not here");
    EXPECT_EQ(Shown("按钮3"), "");
    EXPECT_EQ(Shown("按钮4"), "caption 4");
    EXPECT_EQ(Shown("按钮5"), "");
}

TEST(StartupCaptions, CharactersGbkAddsToGb2312ShowOnTheButton) {
    ContentServer server;
    server.Put("/eyy/1.txt", "\x81\x40\xA0\xFE\x80");      // 丂 狛 €, none of them in GB2312
    server.Put("/eyy/2.txt", "\xD7\xDB\x81\x80\xD2\xD5");  // 综 亐 艺
    server.Start();
    StartDesktopAndShell();
    LoadMainWindow();
    EXPECT_EQ(LinkButton(1).caption, "丂狛€");
    EXPECT_EQ(Shown("按钮1"), "丂狛€");
    EXPECT_EQ(Shown("按钮2"), "综亐艺");
}

// A code page 936 has no character for is one U+FFFD on the button, and the
// caption goes on after it.
TEST(StartupCaptions, ACaptionComesThroughAfterACodeNotInCodePage936) {
    ContentServer server;
    server.Put("/eyy/1.txt", "\xAA\xA1\xB5\xE7\xD3\xB0\xD0\xC5\xCF\xA2");  // a user-defined code, 电影信息
    // 电影•剧集 saved as GB18030: code page 936 knows no four-byte codes, and
    // their digits show.
    server.Put("/eyy/2.txt", "\xB5\xE7\xD3\xB0\x81\x36\xA6\x31\xBE\xE7\xBC\xAF");
    server.Start();
    StartDesktopAndShell();
    LoadMainWindow();
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    EXPECT_EQ(LinkButton(1).caption, bad + "电影信息");
    EXPECT_EQ(Shown("按钮1"), bad + "电影信息");
    EXPECT_EQ(Shown("按钮2"), "电影" + bad + "6" + bad + "1剧集");
}

// Whether the pixels of a rectangle of the window's client area, as the X
// server holds them, are all of one colour.
bool OneColour(GtkWidget* window, int x, int y, int width, int height) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), x, y, width, height);
    if (!shot) return false;
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    bool one = true;
    for (int row = 0; row < height && one; ++row)
        for (int column = 0; column < width && one; ++column)
            one = std::equal(pixels, pixels + 3, pixels + row * stride + column * channels);
    g_object_unref(shot);
    return one;
}

TEST(StartupCaptions, AHugeCaptionIsKeptWholeAndCutByTheButton) {
    ContentServer server;
    // As long as a caption may be (one longer is refused: tests/app/content_limits_test.cpp).
    std::string huge = "ab";
    while (huge.size() < kCaptionLimit) huge += "\xB5\xE7";  // 电 in GBK, three bytes in UTF-8
    ASSERT_EQ(huge.size(), kCaptionLimit);
    server.Put("/eyy/1.txt", huge);
    server.Put("/eyy/2.txt", "two");
    server.Start();
    StartDesktopAndShell();
    LoadMainWindow();
    PumpFor(std::chrono::milliseconds(300));
    Control& first = LinkButton(1);
    EXPECT_EQ(first.caption.size(), 2 + (huge.size() - 2) / 2 * 3);
    // The label gets no more than 4096 bytes of it, in whole characters.
    std::string shown = "ab";
    for (int i = 0; i < 1364; ++i) shown += "电";
    const std::string label = Shown("按钮1");
    EXPECT_EQ(label.size(), shown.size());
    EXPECT_TRUE(label == shown);  // not printed: a megabyte when it fails
    EXPECT_EQ(Shown("按钮2"), "two");

    // The button asks for no more room than its stored 80 x 32, and paints
    // nothing outside it: the window's background just below stays bare.
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height_for_width(first.widget, 80, &minimum, &natural);
    EXPECT_LE(minimum, 32);
    EXPECT_LE(natural, 32);
    GtkAllocation button, area;
    gtk_widget_get_allocation(first.widget, &button);
    gtk_widget_get_allocation(CurrentWindow()->clientArea(), &area);
    EXPECT_EQ(button.width, 80);
    EXPECT_EQ(button.height, 32);
    const int below = button.y + button.height + 6;  // past the theme's shadow
    ASSERT_GE(area.y + area.height - below, 3);
    EXPECT_TRUE(OneColour(CurrentWindow()->window(), button.x, below, button.width, area.y + area.height - below));
}

}  // namespace
}  // namespace vantelo::test
