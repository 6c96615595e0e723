#include "app/display_backend.h"

#include <cstdlib>

namespace vantelo {
namespace {
bool pinned = false;
}  // namespace

void PinDisplayBackend() {
    const char* chosen = std::getenv("GDK_BACKEND");
    if (chosen && *chosen) return;
    const char* x = std::getenv("DISPLAY");
    if (!x || !*x) return;  // Wayland only: the toolkit's own choice
    // The environment rather than the toolkit's allowed list, so that the
    // engine's page processes take the same display as the window.
    setenv("GDK_BACKEND", "x11", 1);
    pinned = true;
}

void UnpinDisplayBackendFor(GAppLaunchContext* context) {
    if (pinned && context) g_app_launch_context_unsetenv(context, "GDK_BACKEND");
}

}  // namespace vantelo
