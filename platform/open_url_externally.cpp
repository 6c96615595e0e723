#include "platform/open_url_externally.h"

#include "base/code_page_936.h"
#include "base/gobject_ref.h"
#include "platform/display_backend.h"
#include "platform/external_address.h"

namespace vantelo {

void OpenUrlExternally(const Text& url, GtkWindow* parent) {
    const std::string address = DecodeCodePage936(url.c_str(), url.length());
    if (!MayOpenExternally(address)) return;  // silently, as a failed hand-over would be
    // Started on the window's screen with the click's time as its activation, so
    // the browser comes to the front, and on the display it chooses itself; it
    // runs on its own, and a failure is not looked at.
    GdkDisplay* display = parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
    auto context = GObjectRef<GdkAppLaunchContext>::Adopt(display ? gdk_display_get_app_launch_context(display)
                                                                   : nullptr);
    if (context) {
        if (parent) gdk_app_launch_context_set_screen(context.get(), gtk_window_get_screen(parent));
        gdk_app_launch_context_set_timestamp(context.get(), gtk_get_current_event_time());
        UnpinDisplayBackendFor(G_APP_LAUNCH_CONTEXT(context.get()));
    }
    g_app_info_launch_default_for_uri(address.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr,
                                      nullptr);
}

}  // namespace vantelo
