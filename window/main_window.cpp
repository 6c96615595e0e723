#include "window/main_window.h"

#include "web/browser_view.h"
#include "window/client_area.h"
#include "window/control_font.h"
#include "window/program_icon.h"
#include "window/tab_order.h"

namespace vantelo {

MainWindow::MainWindow(const WindowDescription& description, GtkWidget* window, GtkWidget* clientArea,
                       std::function<void()> gone)
    : description_(description),
      window_(window),
      clientArea_(clientArea),
      placement_(window, clientArea, description.window),
      closeQuestion_(window),
      gone_(std::move(gone)) {}

std::unique_ptr<MainWindow> MainWindow::Build(const WindowDescription& description, std::function<void()> gone) {
    const WindowRecord& r = description.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window) return nullptr;
    gtk_window_set_title(GTK_WINDOW(window), r.title);
    gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_NORTH_WEST);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), !r.showInTaskbar);
    gtk_window_set_keep_above(GTK_WINDOW(window), r.topMost);
    gtk_widget_set_sensitive(window, !r.disabled);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_icon_list(GTK_WINDOW(window), ProgramIcons());

    GtkWidget* area = NewClientArea(r.width, r.height);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show(area);
    // The placement takes the window before it is realized, for the frame.
    std::unique_ptr<MainWindow> self(new MainWindow(description, window, area, std::move(gone)));

    gtk_widget_realize(window);
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk) return nullptr;
    // Title, border and the window menu; the minimise and maximise buttons only
    // where the record asks for them. What the window may do (move, close) and
    // its fixed size are the placement's.
    int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
    if (r.controlBox) decorations |= GDK_DECOR_MENU;
    if (r.minButton) decorations |= GDK_DECOR_MINIMIZE;
    if (r.maxButton) decorations |= GDK_DECOR_MAXIMIZE;
    gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decorations));
    self->placement_.Start();
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroyed), self.get());
    return self;
}

MainWindow::~MainWindow() {
    if (window_) gtk_widget_destroy(window_);
}

void MainWindow::OnDestroyed(GtkWidget*, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    BrowserView::CloseWindowsOfPages();
    // Gone without being asked (the program ending on an error): no part file stays.
    BrowserView::StopDownloads();
    self.window_ = nullptr;
    if (self.gone_) self.gone_();
}

Control* MainWindow::Find(std::string_view name) const {
    for (const auto& control : controls_)
        if (control && name == control->record->name) return control.get();
    return nullptr;
}

bool MainWindow::AddControls() {
    // The controls' font at the size the layout was drawn for, scaled with the window.
    ApplyControlFont(scale());
    const auto& records = description_.controls;
    controls_.resize(records.size());
    const PageFullScreen fullScreen = [this](GtkWidget* child) { SetPageFullScreen(child); };
    std::vector<Control*> created;
    int id = 100;
    for (std::size_t i = records.size(); i-- > 0; id += 10) {
        const ControlRecord& record = records[i];
        std::unique_ptr<Control> control = CreateControl(record, id, description_.window, fullScreen);
        if (!control) return false;
        PlaceInClientArea(clientArea_, control->widget, record.left, record.top, record.width, record.height);
        created.push_back(control.get());
        controls_[i] = std::move(control);
    }
    for (Control* control : created) gtk_widget_set_visible(control->widget, control->record->visible);
    return true;
}

void MainWindow::Show() {
    const std::vector<std::size_t> order = TabOrder(description_.controls);
    if (!gtk_window_get_focus(GTK_WINDOW(window_)) && !order.empty())
        gtk_widget_grab_focus(controls_[order.front()]->widget);
    placement_.PlaceForShow(description_.controls);
    gtk_widget_show(window_);
}

void MainWindow::SetPageFullScreen(GtkWidget* child) {
    if (!window_) return;
    if (child) placement_.PageFullScreenChanged(true);  // before the window manager is asked
    for (auto& control : controls_)
        if (control && control->widget != child)
            gtk_widget_set_visible(control->widget, child == nullptr && control->record->visible);
    SetClientAreaFillChild(clientArea_, child);
    if (!child) placement_.PageFullScreenChanged(false);
}

}  // namespace vantelo
