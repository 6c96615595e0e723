// The Button kind: a push button of the desktop's own look, fixed at its stored
// size, whose caption wraps, breaks at line breaks and is cut where it does not fit.
#include <gtk/gtk.h>

#include <string>

#include "base/code_page_936.h"
#include "base/utf8_cut.h"
#include "window/access_key.h"
#include "window/control_font.h"
#include "window/control_text.h"
#include "window/controls.h"
#include "window/fixed_size_label.h"
#include "window/shell.h"

namespace vantelo {
namespace {

// A caption as a screen reader says it: its lines as one, each run of line
// ends and tabs a single space, none at either end.
std::string OneLine(const char* text) {
    std::string out;
    bool gap = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n' || *p == '\t') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += *p;
    }
    return out;
}

void OnClicked(GtkButton*, gpointer data) {
    auto* control = static_cast<Control*>(data);
    RaiseEvent(control->record->onClick);
}

}  // namespace

bool BuildButton(Control& control) {
    const ControlRecord& r = *control.record;
    GtkWidget* button = gtk_button_new();
    GtkWidget* label = NewFixedSizeLabel();
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    LayOutControlText(label, r);
    gtk_container_add(GTK_CONTAINER(button), label);
    // Font and padding: the controls' rules (window/control_font.h).
    gtk_style_context_add_class(gtk_widget_get_style_context(button), kButtonStyleClass);
    gtk_widget_show(label);
    gtk_widget_set_can_focus(button, r.tabStop);
    gtk_widget_set_focus_on_click(button, TRUE);
    control.widget = button;
    SetCaptionUtf8(control, r.text);
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &control);
    return true;
}

// A caption that does not fit shows its first lines. No button can show more than
// a few hundred characters, so the label gets at most this much of a longer
// caption: text shaping of a whole megabyte at every layout would freeze the window.
constexpr std::size_t kMostShownBytes = 4096;

void SetCaptionUtf8(Control& button, const std::string& caption) {
    button.caption = caption;
    std::string shown = MnemonicLabelText(caption);
    shown.resize(WholeCharactersWithin(shown, kMostShownBytes));
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(button.widget));
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), shown.c_str());
    atk_object_set_name(gtk_widget_get_accessible(button.widget),
                        OneLine(gtk_label_get_text(GTK_LABEL(label))).c_str());
}

void WriteCaption(Control& button, const Text& text) {
    SetCaptionUtf8(button, DecodeCodePage936(text.c_str(), text.length()));
    // Shown at once, as the desktop's own controls repaint on a new text.
    if (gtk_widget_get_realized(button.widget)) gtk_widget_queue_draw(button.widget);
}

void ClickButton(Control& button) { gtk_button_clicked(GTK_BUTTON(button.widget)); }

}  // namespace vantelo
