#include "platform/default_handler.h"

#include "base/gobject_ref.h"
#include "platform/launcher_environment.h"

namespace vantelo {

void OpenWithDefaultHandler(const char* uri, GtkWindow* parent) {
    GdkDisplay* display = parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
    auto context =
        GObjectRef<GdkAppLaunchContext>::Adopt(display ? gdk_display_get_app_launch_context(display) : nullptr);
    if (context) {
        if (parent) gdk_app_launch_context_set_screen(context.get(), gtk_window_get_screen(parent));
        gdk_app_launch_context_set_timestamp(context.get(), gtk_get_current_event_time());
        GiveUserEnvironment(G_APP_LAUNCH_CONTEXT(context.get()));
    }
    InUserFolder([&] {
        g_app_info_launch_default_for_uri(uri, context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, nullptr);
    });
}

}  // namespace vantelo
