#include "web/unresponsive_page.h"

#include "base/gobject_ref.h"

namespace vantelo {
namespace {

// One watch per navigation: shared by the page's answer, the view's commit and
// the timer, and freed by the last of them.
struct Watch {
    GWeakRef view;
    std::string address;
    bool answered = false;
    bool moved = false;  // the new page has committed: the old one is out of the way
    gulong loadHandler = 0;
    int holders = 2;  // the answer and the timer
};

void Release(Watch* watch) {
    if (--watch->holders > 0) return;
    auto view = GObjectRef<WebKitWebView>::Adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&watch->view)));
    if (view && watch->loadHandler) g_signal_handler_disconnect(view.get(), watch->loadHandler);
    g_weak_ref_clear(&watch->view);
    delete watch;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Watch*>(data)->moved = true;
}

void OnAnswer(GObject* view, GAsyncResult* result, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    watch->answered = true;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value) g_object_unref(value);
    Release(watch);
}

gboolean OnTimeUp(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    auto view = GObjectRef<WebKitWebView>::Adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&watch->view)));
    // Still the navigation of this watch, held behind a page that does not answer.
    if (view && !watch->answered && !watch->moved &&
        g_strcmp0(static_cast<const char*>(g_object_get_data(G_OBJECT(view.get()), "vantelo-watched-address")),
                  watch->address.c_str()) == 0) {
        webkit_web_view_terminate_web_process(view.get());
        webkit_web_view_load_uri(view.get(), watch->address.c_str());
    }
    Release(watch);
    return G_SOURCE_REMOVE;
}

}  // namespace

void EndPageIfItDoesNotAnswer(WebKitWebView* view, const std::string& address) {
    // The latest navigation the user asked for is the one watched.
    g_object_set_data_full(G_OBJECT(view), "vantelo-watched-address", g_strdup(address.c_str()), g_free);
    auto* watch = new Watch();
    g_weak_ref_init(&watch->view, view);
    watch->address = address;
    watch->loadHandler = g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), watch);
    // Asked of the page the view shows now, before the navigation changes it.
    webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, nullptr, OnAnswer, watch);
    g_timeout_add(static_cast<guint>(kPageAnswerTime.count()), OnTimeUp, watch);
}

}  // namespace vantelo
