#pragma once
// MainWindow itself: a fixed-size top-level window with a title bar, a close
// button and the window menu's Move and Close, centred on the primary monitor,
// whose outer size (frame included) is the stored one, grown only where a
// frame would leave the controls less room than they need. It owns what it is
// made of: its client area, its place (window_placement.h), its controls in
// stored order and the question asked before it closes while downloads run.
// A page in full screen takes the whole window; leaving it gives the layout
// back as it was.
#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "window/close_question.h"
#include "window/controls.h"
#include "window/window_placement.h"
#include "window/window_records.h"

namespace vantelo {

class MainWindow {
public:
    // The window from the description's window record, hidden, realized,
    // placed and sized, without its controls yet; nullptr if it cannot be
    // made. `gone` runs once the window has been destroyed.
    static std::unique_ptr<MainWindow> Build(const WindowDescription& description, std::function<void()> gone);
    // The window goes first, and its handlers with it: they hold the controls,
    // which go only then.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWidget* window() const { return window_; }  // nullptr once destroyed
    GtkWidget* clientArea() const { return clientArea_; }
    const WindowDescription& description() const { return description_; }
    // Indexed in stored order.
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // The control of that name, or nullptr.
    Control* Find(std::string_view name) const;
    // The factor by which the whole description is drawn (window_placement.h).
    double scale() const { return placement_.scale(); }

    // Makes the controls, the last stored first, each on top of those before,
    // at their stored places; shown as their records say. False when one
    // cannot be made.
    bool AddControls();
    // The focus on the first tab stop unless a control has taken it, the place
    // for the real frame, and the first map.
    void Show();

    // The button Space holds down, if any (window/keyboard.h).
    Control* pushedBySpace = nullptr;

private:
    MainWindow(const WindowDescription& description, GtkWidget* window, GtkWidget* clientArea,
               std::function<void()> gone);
    // `child` (a control's widget) takes the whole window, the other controls
    // step aside, and the placement lets the window manager make it as large
    // as the screen; with nullptr, the layout comes back.
    void SetPageFullScreen(GtkWidget* child);
    static void OnDestroyed(GtkWidget*, gpointer self);

    const WindowDescription& description_;
    GtkWidget* window_;
    GtkWidget* clientArea_;
    WindowPlacement placement_;
    CloseQuestion closeQuestion_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::function<void()> gone_;
};

}  // namespace vantelo
