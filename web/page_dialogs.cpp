#include "web/page_dialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/fetch_in_progress.h"
#include "base/gobject_ref.h"
#include "base/wrap_around.h"

namespace vantelo {
namespace {

void FindDialog(GtkWidget* child, gpointer found) {
    // The view's own children are the page's; its internal ones are the
    // inspector (a view itself), the key-binding helper and the dialog.
    if (!gtk_widget_get_visible(child) || WEBKIT_IS_WEB_VIEW(child) || !GTK_IS_BIN(child)) return;
    *static_cast<GtkWidget**>(found) = child;
}

struct Field {
    GtkWidget* widget;
    int x, y;
};

void CollectFields(GtkWidget* widget, gpointer data) {
    auto* fields = static_cast<std::vector<GtkWidget*>*>(data);
    if (!gtk_widget_is_visible(widget) || !gtk_widget_is_sensitive(widget)) return;
    if (gtk_widget_get_can_focus(widget)) {
        fields->push_back(widget);
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectFields, data);
}

// The dialog's fields as the eye reads them: top to bottom, then left to right.
std::vector<GtkWidget*> FieldsOf(GtkWidget* dialog) {
    std::vector<GtkWidget*> widgets;
    gtk_container_forall(GTK_CONTAINER(dialog), CollectFields, &widgets);
    std::vector<Field> fields;
    for (GtkWidget* w : widgets) {
        Field f{w, 0, 0};
        gtk_widget_translate_coordinates(w, dialog, 0, 0, &f.x, &f.y);
        fields.push_back(f);
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Field& a, const Field& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    widgets.clear();
    for (const Field& f : fields) widgets.push_back(f.widget);
    return widgets;
}

GtkWidget* FocusWidget(GtkWidget* inside) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(inside);
    return GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
}

constexpr const char* kPasswordRequestKey = "vantelo-password-request";

// A page's alert, confirm and prompt present themselves as alerts to
// accessibility tools; the password prompt does not.
bool IsScriptDialog(GtkWidget* dialog) {
    return atk_object_get_role(gtk_widget_get_accessible(dialog)) == ATK_ROLE_ALERT;
}

struct PendingPrompt {
    GObjectRef<WebKitWebView> view;
};

// The engine adds its dialog in its own handler, after ours: it is looked
// for once that has run.
gboolean TakeTheKeys(gpointer data) {
    auto* pending = static_cast<PendingPrompt*>(data);
    WebKitWebView* view = pending->view.get();
    FocusPageDialog(view);
    delete pending;
    return G_SOURCE_REMOVE;
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    if (FetchWaitRunning()) {
        // Asked while the launcher waits for a fetch: the engine shows it, as
        // its own handler would have, once the fetch has ended. The page waits
        // for its answer meanwhile.
        auto kept = std::make_shared<GObjectRef<WebKitWebView>>(GObjectRef<WebKitWebView>::Retain(view));
        webkit_script_dialog_ref(dialog);
        WhenNoFetch([kept, dialog] {
            OnScriptDialog(kept->get(), dialog, nullptr);
            WEBKIT_WEB_VIEW_GET_CLASS(kept->get())->script_dialog(kept->get(), dialog);
            webkit_script_dialog_unref(dialog);
        });
        return TRUE;
    }
    g_idle_add(TakeTheKeys, new PendingPrompt{GObjectRef<WebKitWebView>::Retain(view)});
    return FALSE;  // the engine shows it
}

gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
    if (FetchWaitRunning()) {
        auto kept = std::make_shared<GObjectRef<WebKitWebView>>(GObjectRef<WebKitWebView>::Retain(view));
        auto asked = std::make_shared<GObjectRef<WebKitAuthenticationRequest>>(
            GObjectRef<WebKitAuthenticationRequest>::Retain(request));
        WhenNoFetch([kept, asked] {
            OnAuthenticate(kept->get(), asked->get(), nullptr);
            WEBKIT_WEB_VIEW_GET_CLASS(kept->get())->authenticate(kept->get(), asked->get());
        });
        return TRUE;
    }
    g_object_set_data_full(G_OBJECT(view), kPasswordRequestKey, g_object_ref(request), g_object_unref);
    g_idle_add(TakeTheKeys, new PendingPrompt{GObjectRef<WebKitWebView>::Retain(view)});
    return FALSE;
}

}  // namespace

void GiveDialogsTheKeys(WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
    g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), nullptr);
}

GtkWidget* OpenPageDialog(WebKitWebView* view) {
    GtkWidget* found = nullptr;
    gtk_container_forall(GTK_CONTAINER(view), FindDialog, &found);
    return found;
}

void FocusPageDialog(WebKitWebView* view) {
    GtkWidget* dialog = OpenPageDialog(view);
    if (!dialog) return;
    GtkWidget* focus = FocusWidget(dialog);
    if (focus && (focus == dialog || gtk_widget_is_ancestor(focus, dialog))) return;
    const std::vector<GtkWidget*> fields = FieldsOf(dialog);
    // A text field first (the prompt's entry, the user name), else the first button.
    auto entry = std::find_if(fields.begin(), fields.end(), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    if (entry != fields.end()) gtk_widget_grab_focus(*entry);
    else if (!fields.empty()) gtk_widget_grab_focus(fields.back());
}

std::optional<bool> EscapePageDialog(WebKitWebView* view) {
    GtkWidget* dialog = OpenPageDialog(view);
    if (!dialog) return std::nullopt;
    auto* request = static_cast<WebKitAuthenticationRequest*>(g_object_get_data(G_OBJECT(view), kPasswordRequestKey));
    if (!IsScriptDialog(dialog) && request) {
        // The password prompt has no Esc of its own: cancelling its request takes it away.
        webkit_authentication_request_cancel(request);
        g_object_set_data(G_OBJECT(view), kPasswordRequestKey, nullptr);
        return true;
    }
    FocusPageDialog(view);  // the script dialogs close on Esc themselves
    return false;
}

bool MoveFocusInPageDialog(WebKitWebView* view, bool backwards) {
    GtkWidget* dialog = OpenPageDialog(view);
    if (!dialog) return false;
    const std::vector<GtkWidget*> fields = FieldsOf(dialog);
    if (fields.empty()) return true;
    const auto at = std::find(fields.begin(), fields.end(), FocusWidget(dialog));
    std::size_t next = 0;
    if (at == fields.end()) next = backwards ? fields.size() - 1 : 0;
    else {
        const std::size_t i = static_cast<std::size_t>(at - fields.begin());
        next = StepAround(i, fields.size(), backwards);
    }
    gtk_widget_grab_focus(fields[next]);
    return true;
}

}  // namespace vantelo
