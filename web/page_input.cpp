#include "web/page_input.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "web/page_windows.h"
#include "web/view_navigation.h"

namespace vantelo {
namespace {

constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;

// The zoom steps a browser offers, as shares of the view's own size.
constexpr double kZoomSteps[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};
constexpr int kNoZoom = 5;  // 1.0

// What the view keeps for its input: its zoom step, the view's size it zooms
// from, the link under the pointer, and the mouse buttons taken from the page.
struct ViewInput {
    double base = 1.0;
    int step = kNoZoom;
    std::string hoveredLink;
    guint takenButtons = 0;                // a bit per button whose press was taken: its release is taken too
    ViewNavigation* navigation = nullptr;  // the view's, which lives as long as it
};

ViewInput* InputOf(gpointer data) { return static_cast<ViewInput*>(data); }

// The engine draws a text-only zoom no smaller than half the text's size:
// a step below that would look like no step at all.
constexpr double kSmallestDrawnTextZoom = 0.5;

void Zoom(WebKitWebView* view, ViewInput& input, int change) {
    const int last = static_cast<int>(std::size(kZoomSteps)) - 1;
    int first = 0;
    while (first < kNoZoom && input.base * kZoomSteps[first] < kSmallestDrawnTextZoom - 1e-9) ++first;
    input.step = change == 0 ? kNoZoom : std::clamp(input.step + change, first, last);
    webkit_web_view_set_zoom_level(view, input.base * kZoomSteps[input.step]);
}

// Each is the user asking for a page: a view whose page process kept ending
// recovers it again (web/view_navigation.h).
void GoBack(WebKitWebView* view, ViewInput& input) {
    if (!webkit_web_view_can_go_back(view)) return;
    input.navigation->UserAskedForPage();
    webkit_web_view_go_back(view);
}

void GoForward(WebKitWebView* view, ViewInput& input) {
    if (!webkit_web_view_can_go_forward(view)) return;
    input.navigation->UserAskedForPage();
    webkit_web_view_go_forward(view);
}

void Reload(WebKitWebView* view, ViewInput& input, bool pastTheCache) {
    input.navigation->UserAskedForPage();
    if (pastTheCache) webkit_web_view_reload_bypass_cache(view);
    else webkit_web_view_reload(view);
}

// Before the engine's own handler: a key taken here never reaches the page.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* key, gpointer data) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
    const guint mods = key->state & kModifiers;
    const bool ctrl = mods & GDK_CONTROL_MASK, shift = mods & GDK_SHIFT_MASK;
    switch (key->keyval) {
        case GDK_KEY_Back: return GoBack(view, *InputOf(data)), TRUE;
        case GDK_KEY_Forward: return GoForward(view, *InputOf(data)), TRUE;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            if (mods != GDK_MOD1_MASK) return FALSE;
            return GoBack(view, *InputOf(data)), TRUE;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            if (mods != GDK_MOD1_MASK) return FALSE;
            return GoForward(view, *InputOf(data)), TRUE;
        case GDK_KEY_F5:
            if (mods & GDK_MOD1_MASK) return FALSE;
            return Reload(view, *InputOf(data), shift || ctrl), TRUE;
        case GDK_KEY_Reload:
        case GDK_KEY_Refresh: return Reload(view, *InputOf(data), shift), TRUE;
        case GDK_KEY_r:
        case GDK_KEY_R:
            if (!ctrl || (mods & GDK_MOD1_MASK)) return FALSE;
            return Reload(view, *InputOf(data), shift), TRUE;
        default: break;
    }
    // The zoom keys, whichever of them needs Shift on the keyboard's layout.
    if (!ctrl || (mods & GDK_MOD1_MASK)) return FALSE;
    switch (key->keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_KP_Add: return Zoom(view, *InputOf(data), +1), TRUE;
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_KP_Subtract: return Zoom(view, *InputOf(data), -1), TRUE;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
        case GDK_KEY_KP_Insert: return Zoom(view, *InputOf(data), 0), TRUE;
        default: return FALSE;
    }
}

constexpr guint kMiddle = 2, kBack = 8, kForward = 9;

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
    ViewInput& input = *InputOf(data);
    if (event->button == kBack || event->button == kForward) {
        // A double or triple click comes as presses of its own too: each is taken, one step each.
        if (event->type == GDK_BUTTON_PRESS) event->button == kBack ? GoBack(view, input) : GoForward(view, input);
        input.takenButtons |= 1u << event->button;
        return TRUE;
    }
    if (event->button == kMiddle && !input.hoveredLink.empty()) {
        if (event->type == GDK_BUTTON_PRESS) OpenInNewWindow(view, input.hoveredLink);
        input.takenButtons |= 1u << kMiddle;
        return TRUE;  // neither followed in the view nor a paste into the page
    }
    return FALSE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    ViewInput& input = *InputOf(data);
    if (event->button >= 32 || !(input.takenButtons & (1u << event->button))) return FALSE;
    input.takenButtons &= ~(1u << event->button);
    return TRUE;
}

gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data) {
    if ((event->state & kModifiers) != GDK_CONTROL_MASK) return FALSE;
    int change = 0;
    if (event->direction == GDK_SCROLL_UP) change = +1;
    else if (event->direction == GDK_SCROLL_DOWN) change = -1;
    else if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0) change = event->delta_y < 0 ? +1 : -1;
    if (change) Zoom(WEBKIT_WEB_VIEW(widget), *InputOf(data), change);
    return TRUE;  // Ctrl with the wheel is the zoom's, never the page's scroll
}

void OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    InputOf(data)->hoveredLink = link ? link : "";
}

}  // namespace

void TakeBrowserInput(WebKitWebView* view, ViewNavigation& navigation) {
    auto* input = new ViewInput();
    input->navigation = &navigation;
    input->base = webkit_web_view_get_zoom_level(view);
    g_object_set_data_full(G_OBJECT(view), "vantelo-view-input", input,
                           [](gpointer data) { delete static_cast<ViewInput*>(data); });
    g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), input);
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), input);
    g_signal_connect(view, "button-release-event", G_CALLBACK(OnButtonRelease), input);
    g_signal_connect(view, "scroll-event", G_CALLBACK(OnScroll), input);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(OnMouseTargetChanged), input);
}

}  // namespace vantelo
