#include "window/controls.h"

namespace vantelo {

std::unique_ptr<Control> CreateControl(const ControlRecord& record, int id, const WindowRecord& window,
                                       const PageFullScreen& fullScreen) {
    auto control = std::make_unique<Control>();
    control->record = &record;
    control->id = id;
    bool built = false;
    switch (record.kind) {
        case ControlKind::Button: built = BuildButton(*control); break;
        case ControlKind::Label: built = BuildLabel(*control); break;
        case ControlKind::HtmlViewer: built = BuildHtmlViewer(*control, window, fullScreen); break;
    }
    if (!built || !control->widget) return nullptr;
    gtk_widget_set_name(control->widget, record.name);
    gtk_widget_set_sensitive(control->widget, !record.disabled);
    return control;
}

}  // namespace vantelo
