#include "window/keyboard.h"

#include <optional>
#include <utility>

#include "base/wrap_around.h"
#include "web/browser_view.h"
#include "window/access_key.h"
#include "window/main_window.h"
#include "window/page_tab_exit.h"
#include "window/tab_order.h"

namespace vantelo {
namespace {

constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;

// The control whose widget is `widget` or holds it, and whether it is the control itself.
Control* ControlHolding(MainWindow& mainWindow, GtkWidget* widget, bool* itself) {
    for (auto& control : mainWindow.controls()) {
        if (!control || !widget) continue;
        if (widget == control->widget || gtk_widget_is_ancestor(widget, control->widget)) {
            *itself = widget == control->widget;
            return control.get();
        }
    }
    return nullptr;
}

// A dialog of the engine open over a page: Esc is the dialog's, and dismisses
// it. Whether the window has handled the key, where a page shows a dialog.
std::optional<bool> EscapeIntoPageDialog(MainWindow& mainWindow) {
    for (auto& control : mainWindow.controls())
        if (control && control->browser)
            if (const std::optional<bool> handled = control->browser->EscapeDialog()) return handled;
    return std::nullopt;
}

bool PageInFullScreen(MainWindow& mainWindow) {
    for (auto& control : mainWindow.controls())
        if (control && control->browser && control->browser->fullScreen()) return true;
    return false;
}

bool MoveFocus(MainWindow& mainWindow, bool backwards) {
    const std::vector<std::size_t> order = TabOrder(mainWindow.description().controls);
    if (order.empty()) return true;
    bool itself = false;
    Control* focused = ControlHolding(mainWindow, gtk_window_get_focus(GTK_WINDOW(mainWindow.window())), &itself);
    if (IsTabBackFromPage(mainWindow)) return true;  // it took the focus out of the page already
    if (focused && !itself) {
        // Inside a page the key is the page's: it moves between the page's own
        // fields (or those of the engine's dialog over it), and past its last
        // or first field the engine hands the focus back to the window's tab
        // order (window/page_tab_exit.cpp).
        if (!focused->browser) return false;
        if (focused->browser->MoveFocusInDialog(backwards)) return true;
        focused->browser->NoteTabForPage();
        return false;
    }
    std::size_t next = 0;
    if (focused) {
        std::size_t at = 0;
        while (at < order.size() && mainWindow.controls()[order[at]].get() != focused) ++at;
        if (at == order.size()) next = 0;
        else next = StepAround(at, order.size(), backwards);
    } else if (backwards) {
        next = order.size() - 1;
    }
    gtk_widget_grab_focus(mainWindow.controls()[order[next]]->widget);
    return true;
}

// A button takes a click from the keyboard only while it is shown and enabled.
bool CanBeClicked(const Control& button) {
    return gtk_widget_is_visible(button.widget) && gtk_widget_is_sensitive(button.widget);
}

bool ClickByAccessKey(MainWindow& mainWindow, guint keyval) {
    const gunichar ch = gdk_keyval_to_unicode(gdk_keyval_to_lower(keyval));
    if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))) return false;
    for (auto& control : mainWindow.controls()) {  // stored order: the first match wins
        if (!control || control->record->kind != ControlKind::Button) continue;
        if (!CanBeClicked(*control)) continue;
        if (AccessKeyOf(control->caption) == static_cast<char>(ch)) {
            ClickButton(*control);
            return true;
        }
    }
    return false;
}

// The button that has the focus itself, if one has.
Control* FocusedButton(MainWindow& mainWindow) {
    bool itself = false;
    Control* focused = ControlHolding(mainWindow, gtk_window_get_focus(GTK_WINDOW(mainWindow.window())), &itself);
    return focused && itself && focused->record->kind == ControlKind::Button ? focused : nullptr;
}

bool FocusOnButton(MainWindow& mainWindow) { return FocusedButton(mainWindow) != nullptr; }

// Whether the focus lies inside a control (the page shown by the BrowserBox)
// rather than on one of the window's controls itself.
bool FocusInsidePage(MainWindow& mainWindow) {
    bool itself = false;
    Control* focused = ControlHolding(mainWindow, gtk_window_get_focus(GTK_WINDOW(mainWindow.window())), &itself);
    return focused && !itself;
}

// Keys the toolkit would move the focus with (Ctrl+Tab, the arrows and the
// keypad's, with or without Ctrl): only Tab and Shift+Tab walk the tab order,
// so on the window's controls these keep the focus where it is. Inside the
// page they are the page's.
bool KeepFocusOnControls(MainWindow& mainWindow) { return !FocusInsidePage(mainWindow); }

// A key the page did not keep comes back to the window, whose own bindings
// would move the focus out of the page with Ctrl+Tab and Ctrl+Shift+Tab as
// with Tab: with Ctrl they leave it in the page.
void OnMoveFocus(GtkWindow* window, GtkDirectionType, gpointer data) {
    GdkEvent* event = gtk_get_current_event();
    const bool ctrlTab = event && event->type == GDK_KEY_PRESS && (event->key.state & GDK_CONTROL_MASK) &&
                         (event->key.keyval == GDK_KEY_Tab || event->key.keyval == GDK_KEY_KP_Tab ||
                          event->key.keyval == GDK_KEY_ISO_Left_Tab);
    if (event) gdk_event_free(event);
    if (ctrlTab && FocusInsidePage(*static_cast<MainWindow*>(data)))
        g_signal_stop_emission_by_name(window, "move-focus");
}

bool IsSpace(guint keyval) { return keyval == GDK_KEY_space || keyval == GDK_KEY_KP_Space; }

// Space on a push button, as the desktop's buttons have it: down shows it
// pushed, up clicks it; the focus moving away meanwhile lets it up unclicked.
// The toolkit's own handling would grab the keyboard on the way (a round trip
// to the display server on every press) and click on its own after a quarter
// of a second of holding the key.
bool PushBySpace(MainWindow& mainWindow) {
    Control* focused = FocusedButton(mainWindow);
    if (!focused) return false;
    if (!mainWindow.pushedBySpace) {  // a held key repeats: the button is down already
        mainWindow.pushedBySpace = focused;
        gtk_widget_set_state_flags(focused->widget, GTK_STATE_FLAG_ACTIVE, FALSE);
    }
    return true;
}

Control* LetUpSpacePush(MainWindow& mainWindow) {
    Control* pushed = std::exchange(mainWindow.pushedBySpace, nullptr);
    if (pushed) gtk_widget_unset_state_flags(pushed->widget, GTK_STATE_FLAG_ACTIVE);
    return pushed;
}

// Space coming up clicks the button it pushed, if that is still pushed.
bool LetUpSpaceKey(MainWindow& mainWindow, const GdkEventKey& key) {
    if (!IsSpace(key.keyval) || !mainWindow.pushedBySpace) return false;
    Control* pushed = LetUpSpacePush(mainWindow);
    if (CanBeClicked(*pushed)) ClickButton(*pushed);
    return true;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    return HandleWindowKey(*static_cast<MainWindow*>(data), *event);
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    return LetUpSpaceKey(*static_cast<MainWindow*>(data), *event);
}

void OnFocusMoved(GtkWindow*, GtkWidget*, gpointer data) { LetUpSpacePush(*static_cast<MainWindow*>(data)); }

gboolean OnWindowFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    LetUpSpacePush(*static_cast<MainWindow*>(data));
    return FALSE;
}

}  // namespace

void ConnectWindowKeys(MainWindow& mainWindow) {
    g_signal_connect(mainWindow.window(), "key-press-event", G_CALLBACK(OnKeyPress), &mainWindow);
    g_signal_connect(mainWindow.window(), "key-release-event", G_CALLBACK(OnKeyRelease), &mainWindow);
    g_signal_connect(mainWindow.window(), "set-focus", G_CALLBACK(OnFocusMoved), &mainWindow);
    g_signal_connect(mainWindow.window(), "move-focus", G_CALLBACK(OnMoveFocus), &mainWindow);
    g_signal_connect(mainWindow.window(), "focus-out-event", G_CALLBACK(OnWindowFocusOut), &mainWindow);
}

bool HandleWindowKey(MainWindow& mainWindow, const GdkEventKey& key) {
    const guint mods = key.state & kModifiers;
    const WindowRecord& window = mainWindow.description().window;
    switch (key.keyval) {
        case GDK_KEY_Escape:
            if (mods != 0) return false;
            // In full screen Esc belongs to the page: it leaves full screen.
            if (PageInFullScreen(mainWindow)) return false;
            if (const std::optional<bool> handled = EscapeIntoPageDialog(mainWindow)) return *handled;
            if (!window.escCloses) return false;
            gtk_window_close(GTK_WINDOW(mainWindow.window()));
            return true;
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
        case GDK_KEY_ISO_Left_Tab:
            if (mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return KeepFocusOnControls(mainWindow);
            return MoveFocus(mainWindow, (mods & GDK_SHIFT_MASK) || key.keyval == GDK_KEY_ISO_Left_Tab);
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            // No default button. Unless the window says Enter moves the focus
            // as Tab does, a push button ignores the key; a page gets it.
            if (window.enterMovesFocus && mods == 0 && !FocusInsidePage(mainWindow))
                return MoveFocus(mainWindow, false);
            return FocusOnButton(mainWindow);
        case GDK_KEY_F1:
            // The window opens no help unless it says so; then the key is its
            // own, and with no help file named nothing opens.
            return window.f1OpensHelp && mods == 0;
        case GDK_KEY_Up:
        case GDK_KEY_Down:
        case GDK_KEY_Left:
        case GDK_KEY_Right:
        case GDK_KEY_KP_Up:
        case GDK_KEY_KP_Down:
        case GDK_KEY_KP_Left:
        case GDK_KEY_KP_Right: return KeepFocusOnControls(mainWindow);
        case GDK_KEY_space:
        case GDK_KEY_KP_Space: return mods == 0 && PushBySpace(mainWindow);
        default: break;
    }
    if (mods == GDK_MOD1_MASK) return ClickByAccessKey(mainWindow, key.keyval);
    return false;
}

}  // namespace vantelo
