#include "window/live_window.h"

namespace vantelo {
namespace {

std::unique_ptr<LiveWindow>& Live() {
    static std::unique_ptr<LiveWindow> live;
    return live;
}

}  // namespace

LiveWindow* CurrentWindow() { return Live().get(); }

Control* FindControl(std::string_view name) {
    LiveWindow* live = CurrentWindow();
    if (!live) return nullptr;
    for (auto& control : live->controls)
        if (control && name == control->record->name) return control.get();
    return nullptr;
}

LiveWindow& StartLiveWindow(const WindowDescription& description, GtkWidget* window, GtkWidget* clientArea) {
    Live() = std::make_unique<LiveWindow>();
    LiveWindow& live = *Live();
    live.description = &description;
    live.window = window;
    live.clientArea = clientArea;
    live.controls.resize(description.controls.size());
    return live;
}

void EndLiveWindow() {
    if (Live() && Live()->window) gtk_widget_destroy(Live()->window);
    Live().reset();
}

}  // namespace vantelo
