// The window's geometry as arithmetic: screens, frames and scales in, outer
// rectangle and client area out.
#include <gtest/gtest.h>

#include <ostream>

#include "app/main_window_description.h"
#include "window/window_geometry.h"
#include "window/window_records.h"

namespace vantelo {

void PrintTo(const Rect& r, std::ostream* os) { *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y; }
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

namespace {

TEST(CentredOrigin, TruncatesTowardZero) {
    EXPECT_EQ(CentredOrigin(1024, 752), 136);
    EXPECT_EQ(CentredOrigin(768, 486), 141);
    EXPECT_EQ(CentredOrigin(640, 752), -56);
    EXPECT_EQ(CentredOrigin(480, 486), -3);
    EXPECT_EQ(CentredOrigin(1365, 752), 306);
    EXPECT_EQ(CentredOrigin(751, 752), 0);  // -0.5 truncates to 0, not -1
}

TEST(ControlsExtent, TheRightAndBottomOfEditionButtonNotTheBrowserBoxOverhang) {
    const Size extent = ControlsExtent(MainWindowDescription().controls);
    EXPECT_EQ(extent, (Size{736, 451}));
    EXPECT_EQ(ControlsExtent({}), (Size{0, 0}));
}

TEST(DescriptionScale, TextScaleAboveOneElseOne) {
    struct Row {
        double dpi, scale;
    };
    for (const Row& r : {Row{96, 1.0}, Row{144, 1.5}, Row{192, 2.0}, Row{120, 1.25}, Row{72, 1.0}, Row{0, 1.0},
                         Row{-1, 1.0}, Row{96 * 100, 8.0}}) {
        EXPECT_DOUBLE_EQ(DescriptionScale(r.dpi), r.scale) << r.dpi << " dpi";
    }
}

TEST(ScaledRect, EdgesScaledSoNeighboursStayNeighbours) {
    EXPECT_EQ(ScaledRect(Rect{648, 411, 88, 40}, 1.0), (Rect{648, 411, 88, 40}));
    EXPECT_EQ(ScaledRect(Rect{648, 411, 88, 40}, 1.5), (Rect{972, 617, 132, 60}));  // right 1104, bottom 677
    EXPECT_EQ(ScaledRect(Rect{-14, -1, 773, 385}, 1.5), (Rect{-21, -2, 1160, 578}));
    EXPECT_EQ(ScaledRect(Rect{72, 412, 80, 32}, 2.0), (Rect{144, 824, 160, 64}));
    // Two controls that meet at 1.25 still meet: 0..62 and 62..70.
    const Rect a = ScaledRect(Rect{0, 0, 62, 24}, 1.25), b = ScaledRect(Rect{62, 0, 8, 24}, 1.25);
    EXPECT_EQ(a.x + a.width, b.x);
}

struct Case {
    const char* name;
    Rect monitor;
    FrameExtents frame;
    double scale;
    int deviceScale;
    Rect outer;       // expected, device pixels
    Size clientSize;  // expected, toolkit pixels
    Rect client;      // expected, device pixels: where the client area lies on the screen
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Geometry : public ::testing::TestWithParam<Case> {};

TEST_P(Geometry, OuterAndClient) {
    const Case& c = GetParam();
    GeometryRequest q;
    q.monitor = c.monitor;
    q.frame = c.frame;
    q.outer = Size{752, 486};
    q.needed = Size{736, 451};
    q.scale = c.scale;
    q.deviceScale = c.deviceScale;
    const WindowGeometry g = ComputeWindowGeometry(q);
    EXPECT_EQ(g.outer, c.outer) << g.outer.x << "," << g.outer.y << " " << g.outer.width << "x" << g.outer.height;
    EXPECT_EQ(g.clientSize, c.clientSize) << g.clientSize.width << "x" << g.clientSize.height;
    EXPECT_EQ(g.client, c.client) << g.client.x << "," << g.client.y << " " << g.client.width << "x" << g.client.height;
    // The window is placed in toolkit pixels: the outer corner, at the device scale.
    EXPECT_EQ(g.x * c.deviceScale, c.outer.x);
    EXPECT_EQ(g.y * c.deviceScale, c.outer.y);
}

const Rect k1024{0, 0, 1024, 768};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Frames, Geometry, ::testing::Values(
    Case{"no_window_manager", k1024, {0, 0, 0, 0}, 1, 1, {136, 141, 752, 486}, {752, 486}, {136, 141, 752, 486}},
    Case{"openbox_fluxbox", k1024, {1, 1, 20, 1}, 1, 1, {136, 141, 752, 486}, {750, 465}, {137, 161, 750, 465}},
    Case{"xfwm4", k1024, {5, 5, 29, 5}, 1, 1, {136, 141, 752, 486}, {742, 452}, {141, 170, 742, 452}},
    Case{"icewm", k1024, {2, 2, 21, 2}, 1, 1, {136, 141, 752, 486}, {748, 463}, {138, 162, 748, 463}},
    // Title bars that leave less than 451: the window grows and is centred for it.
    Case{"metacity_mutter", k1024, {0, 0, 37, 0}, 1, 1, {136, 140, 752, 488}, {752, 451}, {136, 177, 752, 451}},
    Case{"breeze", k1024, {0, 0, 41, 0}, 1, 1, {136, 138, 752, 492}, {752, 451}, {136, 179, 752, 451}},
    Case{"wide_border", k1024, {10, 10, 30, 10}, 1, 1, {134, 138, 756, 491}, {736, 451}, {144, 168, 736, 451}},
    Case{"exactly_enough", k1024, {8, 8, 27, 8}, 1, 1, {136, 141, 752, 486}, {736, 451}, {144, 168, 736, 451}},
    // Wayland: GTK's own title bar (47 pixels with Adwaita) is the only frame.
    Case{"wayland_title_bar", k1024, {0, 0, 47, 0}, 1, 1, {136, 135, 752, 498}, {752, 451}, {136, 182, 752, 451}},
    Case{"nonsense_negative_frame", k1024, {-5, -5, -5, -5}, 1, 1, {136, 141, 752, 486}, {752, 486}, {136, 141, 752, 486}}));

INSTANTIATE_TEST_SUITE_P(Screens, Geometry, ::testing::Values(
    Case{"s640x480", {0, 0, 640, 480}, {0, 0, 0, 0}, 1, 1, {-56, -3, 752, 486}, {752, 486}, {-56, -3, 752, 486}},
    Case{"s751_wide", {0, 0, 751, 600}, {0, 0, 0, 0}, 1, 1, {0, 57, 752, 486}, {752, 486}, {0, 57, 752, 486}},
    Case{"s1365_wide", {0, 0, 1365, 768}, {1, 1, 20, 1}, 1, 1, {306, 141, 752, 486}, {750, 465}, {307, 161, 750, 465}},
    Case{"s640x480_grown", {0, 0, 640, 480}, {0, 0, 37, 0}, 1, 1, {-56, -4, 752, 488}, {752, 451}, {-56, 33, 752, 451}},
    Case{"second_monitor_primary", {1024, 0, 1280, 1024}, {1, 1, 20, 1}, 1, 1, {1288, 269, 752, 486}, {750, 465}, {1289, 289, 750, 465}}));

INSTANTIATE_TEST_SUITE_P(Scales, Geometry, ::testing::Values(
    Case{"text_1_5", {0, 0, 1600, 1200}, {0, 0, 0, 0}, 1.5, 1, {236, 235, 1128, 729}, {1128, 729}, {236, 235, 1128, 729}},
    Case{"text_1_5_openbox", {0, 0, 1600, 1200}, {1, 1, 20, 1}, 1.5, 1, {236, 235, 1128, 729}, {1126, 708}, {237, 255, 1126, 708}},
    // 737 − 37 = 692 is more than the 677 the controls need at 1.5.
    Case{"text_1_5_metacity", {0, 0, 1600, 1200}, {0, 0, 37, 0}, 1.5, 1, {236, 235, 1128, 729}, {1128, 692}, {236, 272, 1128, 692}},
    Case{"text_2", {0, 0, 1600, 1200}, {1, 1, 20, 1}, 2, 1, {48, 114, 1504, 972}, {1502, 951}, {49, 134, 1502, 951}},
    // GDK_SCALE=2: the frame is in device pixels, the client area in toolkit pixels.
    Case{"device_2_bare", {0, 0, 2048, 1536}, {0, 0, 0, 0}, 1, 2, {272, 282, 1504, 972}, {752, 486}, {272, 282, 1504, 972}},
    Case{"device_2_even_frame", {0, 0, 2048, 1536}, {2, 2, 40, 2}, 1, 2, {272, 282, 1504, 972}, {750, 465}, {274, 322, 1500, 930}},
    // An odd frame cannot be met in whole toolkit pixels: one device pixel short.
    Case{"device_2_openbox", {0, 0, 2048, 1536}, {1, 1, 20, 1}, 1, 2, {272, 282, 1504, 971}, {751, 475}, {273, 302, 1502, 950}},
    Case{"device_2_metacity", {0, 0, 2048, 1536}, {0, 0, 37, 0}, 1, 2, {272, 282, 1504, 971}, {752, 467}, {272, 319, 1504, 934}}));
// clang-format on

}  // namespace
}  // namespace vantelo
