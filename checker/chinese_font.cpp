#include "checker/chinese_font.h"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "app/main_window_description.h"
#include "base/code_page_936.h"
#include "window/controls.h"

namespace vantelo {
namespace {

constexpr const char* kFontPackage = "fonts-noto-cjk";

// The Chinese characters of `text`, each once, in the order they come.
void AddChineseCharacters(const std::string& text, std::vector<gunichar>& characters) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_get_script(c) != G_UNICODE_SCRIPT_HAN) continue;
        bool seen = false;
        for (gunichar known : characters) seen = seen || known == c;
        if (!seen) characters.push_back(c);
    }
}

std::string Utf8Of(gunichar c) {
    char bytes[6];
    return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

// One of the launcher's buttons, built as MainWindow builds its own: its
// label reads its text as Simplified Chinese in the desktop's font, with the
// fonts fontconfig falls back on for that language.
class ProbeButton {
public:
    explicit ProbeButton(const ControlRecord& record)
        : control_(CreateControl(record, 0, MainWindowDescription().window, {})) {
        if (control_) g_object_ref_sink(control_->widget);
    }
    ~ProbeButton() {
        if (!control_) return;
        gtk_widget_destroy(control_->widget);
        g_object_unref(control_->widget);
    }
    ProbeButton(const ProbeButton&) = delete;
    ProbeButton& operator=(const ProbeButton&) = delete;

    bool built() const { return control_ != nullptr; }

    // The characters of `text` that the label would draw as boxes.
    int Undrawn(const std::string& text) {
        SetCaptionUtf8(*control_, text);
        return pango_layout_get_unknown_glyphs_count(gtk_label_get_layout(Label()));
    }

    std::string FontName() {
        const PangoFontDescription* font =
            pango_context_get_font_description(gtk_widget_get_pango_context(GTK_WIDGET(Label())));
        gchar* name = font ? pango_font_description_to_string(font) : nullptr;
        std::string result = name ? name : "";
        g_free(name);
        return result;
    }

private:
    GtkLabel* Label() const { return GTK_LABEL(gtk_bin_get_child(GTK_BIN(control_->widget))); }

    std::unique_ptr<Control> control_;
};

}  // namespace

bool ChineseTextDrawn(const std::array<std::string, 5>& captions, std::string* why) {
    std::vector<gunichar> characters;
    const WindowDescription& window = MainWindowDescription();
    const ControlRecord* buttonRecord = nullptr;
    for (const ControlRecord& record : window.controls) {
        AddChineseCharacters(record.text, characters);
        if (record.kind == ControlKind::Button && !buttonRecord) buttonRecord = &record;
    }
    for (const std::string& caption : captions)
        AddChineseCharacters(DecodeCodePage936(caption.data(), caption.size()), characters);
    if (characters.empty() || !buttonRecord) return true;

    ProbeButton probe(*buttonRecord);
    if (!probe.built()) return true;  // the window step says what it lacks
    std::string all;
    for (gunichar c : characters) all += Utf8Of(c);
    if (probe.Undrawn(all) == 0) return true;

    // Which ones: the layout counts its boxes, it does not say whose they are.
    std::vector<gunichar> undrawn;
    for (gunichar c : characters)
        if (probe.Undrawn(Utf8Of(c)) > 0) undrawn.push_back(c);
    if (undrawn.empty()) return true;
    const std::string font =
        "neither \"" + probe.FontName() + "\", the buttons' font, nor any font it falls back on for Simplified Chinese";
    const std::string install = std::string("e.g. \"apt-get install ") + kFontPackage + "\"";
    if (undrawn.size() == characters.size()) {
        *why = "no font here draws Chinese text (" + font +
               "): the code page 936 captions cannot be measured; install one, " + install;
        return false;
    }
    char code[16];
    g_snprintf(code, sizeof code, "U+%04X", undrawn.front());
    const std::string others =
        undrawn.size() > 1 ? " and " + std::to_string(undrawn.size() - 1) + " more Chinese characters" : "";
    *why = "no font here draws " + Utf8Of(undrawn.front()) + " (" + code + ")" + others +
           " of the captions and the window's texts (" + font +
           "): they cannot be measured; install a font that has them, " + install;
    return false;
}

}  // namespace vantelo
