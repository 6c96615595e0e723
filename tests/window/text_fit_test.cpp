// Every text of the window whole, read from the labels' own text layouts: the
// stored texts and the sample content's captions, with Debian's default GUI
// font, with GNOME's Cantarell 11 (from a private GTK settings file) and with
// the desktop's text scaled by 1.5, which scales the whole window. Each
// case also leaves a picture of the window in the build folder.
#include <gtest/gtest.h>
#include <libgen.h>
#include <pango/pangocairo.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window_description.h"
#include "base/code_page_936.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/page.h"
#include "web/browser_view.h"
#include "window/control_font.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"
#include "window/window_geometry.h"

namespace vantelo::test {
namespace {

namespace fs = std::filesystem;

struct FontCase {
    const char* name;
    const char* gtkFontName;     // nullptr: no settings file, the toolkit's default
    const char* expectedFamily;  // the family the controls are given
    double textScale;            // the desktop's text scale (GDK_DPI_SCALE); the window scales with it
};

void PrintTo(const FontCase& font, std::ostream* out) { *out << font.name; }

const FontCase kFontCases[] = {
    {"DebianDefault", nullptr, "Sans", 1.0},
    {"Cantarell11", "Cantarell 11", "Cantarell", 1.0},
    {"DebianDefaultLargeText", nullptr, "Sans", 1.5},
};

// The label that shows a control's text.
GtkLabel* TextLabelOf(Control* control) {
    GtkWidget* w = control->widget;
    return GTK_LABEL(GTK_IS_BUTTON(w) ? gtk_bin_get_child(GTK_BIN(w)) : w);
}

int HardLines(const std::string& text) {
    if (text.empty()) return 0;
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') ++lines;
    }
    return lines;
}

// What of a label's text does not show whole: lines wrapped beyond its own
// line breaks, an ellipsis, or the ink of a line outside the label's room.
// Empty when every line is whole.
std::string WhatIsCut(GtkLabel* label) {
    std::ostringstream problems;
    PangoLayout* layout = gtk_label_get_layout(label);
    const std::string text = pango_layout_get_text(layout);
    GtkAllocation room;
    gtk_widget_get_allocation(GTK_WIDGET(label), &room);
    int x = 0, y = 0;
    gtk_label_get_layout_offsets(label, &x, &y);
    const int lines = pango_layout_get_line_count(layout);
    if (lines != HardLines(text)) problems << lines << " lines for " << HardLines(text) << " of text; ";
    if (pango_layout_is_ellipsized(layout)) problems << "ellipsized; ";
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    do {
        PangoRectangle ink, logical;
        pango_layout_iter_get_line_extents(iter, &ink, &logical);
        if (ink.width == 0) continue;  // an empty line shows nothing
        pango_extents_to_pixels(&ink, nullptr);
        const int left = x + ink.x, top = y + ink.y, right = left + ink.width, bottom = top + ink.height;
        if (left < room.x || right > room.x + room.width || top < room.y || bottom > room.y + room.height)
            problems << "line " << index << " ink " << left << "," << top << " to " << right << "," << bottom
                     << " outside " << room.x << "," << room.y << " to " << room.x + room.width << ","
                     << room.y + room.height << "; ";
    } while (++index, pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return problems.str();
}

// The toolkit hands the font on in points at the screen's resolution.
double PixelSizeOf(const PangoFontDescription* font, PangoContext* context) {
    const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
    return pango_font_description_get_size_is_absolute(font)
               ? size
               : size * pango_cairo_context_get_resolution(context) / 72.0;
}

WebKitWebView* EngineViewOf(Control* box) {
    return box && box->browser ? WEBKIT_WEB_VIEW(box->browser->widget()) : nullptr;
}

class TextFit : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        const FontCase& font = GetParam();
        if (font.gtkFontName) {
            const fs::path settings = fs::path(g_get_user_config_dir()) / "gtk-3.0" / "settings.ini";
            fs::create_directories(settings.parent_path());
            std::ofstream(settings) << "[Settings]\ngtk-font-name=" << font.gtkFontName << "\n";
        }
        if (font.textScale != 1.0) setenv("GDK_DPI_SCALE", std::to_string(font.textScale).c_str(), 1);
        server_.PutSampleContent();
        server_.Start();
        LoadLauncher();
    }

    // A picture of the window as a user sees it, once the page has painted.
    void SavePicture() {
        if (WebKitWebView* view = EngineViewOf(CurrentWindow()->Find("超文本浏览框1")))
            PumpUntil([&] { return !webkit_web_view_is_loading(view); });
        PumpFor(std::chrono::milliseconds(500));
        char binary[] = VANTELO_BINARY;
        const fs::path folder = fs::path(dirname(binary)) / "screenshots";
        fs::create_directories(folder);
        const GdkRectangle r = OuterRectangle(CurrentWindow()->window());
        GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
        ASSERT_NE(picture, nullptr);
        const std::string file = (folder / (std::string("text-fit-") + GetParam().name + ".png")).string();
        EXPECT_TRUE(gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr));
        g_object_unref(picture);
    }

    ContentServer server_;
};

TEST_P(TextFit, EveryStoredTextAndSampleCaptionShowsWhole) {
    const char* textControls[] = {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "按钮7", "标签1", "标签2"};
    // The captions are the sample content's, as fetched at start.
    const fs::path captions = fs::path(VANTELO_SOURCE_DIR) / "scripts" / "sample-content" / "eyy";
    for (int n = 1; n <= 5; ++n) {
        const std::string file = ReadWholeFile(captions / (std::to_string(n) + ".txt"));
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(LinkButton(n).caption, DecodeCodePage936(file.data(), file.size()));
    }
    EXPECT_EQ(LinkButton(4).caption, "综艺\r\n动漫");  // the two-line caption is among them

    for (const char* name : textControls) {
        SCOPED_TRACE(name);
        GtkLabel* label = TextLabelOf(CurrentWindow()->Find(name));
        // The desktop's family at the drawn size.
        PangoContext* context = gtk_widget_get_pango_context(GTK_WIDGET(label));
        const PangoFontDescription* font = pango_context_get_font_description(context);
        EXPECT_STREQ(pango_font_description_get_family(font), GetParam().expectedFamily);
        EXPECT_DOUBLE_EQ(PixelSizeOf(font, context), kControlFontPixels * GetParam().textScale);
        EXPECT_EQ(WhatIsCut(label), "") << gtk_label_get_text(label);
    }
    SavePicture();
}

TEST_P(TextFit, ACaptionTooLongForItsButtonIsStillCutByIt) {
    Control* button = CurrentWindow()->Find("按钮1");
    const std::string tooLong =
        "\xC3\xBF\xCD\xED"
        "12"
        "\xB5\xE3\xC8\xED\xBC\xFE\xB0\xB4\xC5\xA5"
        "+"
        "\xCD\xF8\xD5\xBE\xCD\xAC\xB2\xBD\xB8\xFC\xD0\xC2";  // 每晚12点软件按钮+网站同步更新 in GBK
    // Judged once the toolkit has laid the new caption out: until then the
    // button's allocation is the one it had for the old caption, and a button
    // grown for the new one would pass.
    LayoutWatch laidOut(GTK_WIDGET(TextLabelOf(button)));
    WriteCaption(*button, Text(tooLong.data(), tooLong.size()));
    ASSERT_TRUE(laidOut.WaitUntilLaidOut()) << "the new caption was never laid out";
    EXPECT_EQ(button->caption, "每晚12点软件按钮+网站同步更新");
    EXPECT_NE(WhatIsCut(TextLabelOf(button)), "");
    GtkAllocation a;
    gtk_widget_get_allocation(button->widget, &a);
    EXPECT_EQ(a.width, Scaled(80, GetParam().textScale));
    EXPECT_EQ(a.height, Scaled(32, GetParam().textScale));
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextFit, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
