#include "checker/caption_window.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/main_window_controls.h"
#include "app/main_window_description.h"
#include "checker/chinese_font.h"
#include "checker/ending.h"
#include "checker/own_display.h"
#include "platform/process_list.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo {
namespace {

std::array<std::string, 5>& Captions() {
    static std::array<std::string, 5> captions;
    return captions;
}

// The window-created handler: the captions as the launcher writes them.
void WriteCaptions() {
    const MainWindowControls controls = LoadedControls();
    for (std::size_t n = 0; n < controls.linkButtons.size(); ++n) {
        if (Control* button = controls.linkButtons[n])
            WriteCaption(*button, Text(Captions()[n].data(), Captions()[n].size()));
    }
}

const WindowDescription& CheckDescription(const std::string& home) {
    static std::string homeAddress;
    static std::vector<ControlRecord> controls;
    static WindowDescription description;
    homeAddress = home;
    const WindowDescription& launcher = MainWindowDescription();
    controls.clear();
    for (ControlRecord record : launcher.controls) {
        record.onClick = nullptr;
        if (record.kind == ControlKind::HtmlViewer) {
            if (home.empty()) continue;
            record.viewer.address = homeAddress.c_str();
        }
        controls.push_back(record);
    }
    description.window = launcher.window;
    description.window.onCreated = WriteCaptions;
    description.controls = controls;
    return description;
}

std::string& RunFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

void UseFolderOfTheRun() {
    if (!RunFolder().empty()) return;
    gchar* folder = g_dir_make_tmp("vantelo-check-XXXXXX", nullptr);
    if (!folder) return;
    RunFolder() = folder;
    g_free(folder);
    RemoveFolderAtEnd(RunFolder());
    g_setenv("XDG_DATA_HOME", (RunFolder() + "/data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (RunFolder() + "/cache").c_str(), TRUE);
}

namespace {

// This process's children other than its own display and bus: the engine's processes.
int EngineProcesses() {
    int n = 0;
    for (const ProcessEntry& p : ListProcesses()) n += p.parent == getpid() && !OfOwnDisplay(p.pid) && p.state != 'Z';
    return n;
}

void WaitForEngineProcesses(gint64 microseconds) {
    const gint64 end = g_get_monotonic_time() + microseconds;
    while (EngineProcesses() > 0 && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(20'000);
    }
}

// Runs the loop until `done` or the time is up.
template <typename Done>
void RunUntil(Done done, gint64 microseconds) {
    const gint64 end = g_get_monotonic_time() + microseconds;
    while (!done() && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
}

// Until nothing has happened for a while: the last layout and paint are done.
void Settle() {
    gint64 quietSince = g_get_monotonic_time();
    const gint64 end = quietSince + 5 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < end && g_get_monotonic_time() - quietSince < 300'000) {
        if (g_main_context_iteration(nullptr, FALSE)) quietSince = g_get_monotonic_time();
        else g_usleep(5000);
    }
}

}  // namespace

bool ShowCaptionWindow(const std::array<std::string, 5>& captions, const std::string& home,
                       std::optional<double> textScale, std::string* why) {
    Captions() = captions;
    UseFolderOfTheRun();
    StartShell();
    if (!DisplayAvailable()) {
        *why = "the window could not be shown on the display";
        return false;
    }
    if (textScale) {
        // As a desktop with large text sets it: the font resolution, in 1/1024 dots an inch.
        g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", static_cast<int>(96.0 * 1024 * *textScale + 0.5),
                     nullptr);
    }
    // Without a font for them, every caption would be measured cut off and drawn as boxes.
    if (!ChineseTextDrawn(captions, why)) return false;
    bool loaded = home.empty();
    LoadWindow(CheckDescription(home));
    const MainWindow* window = CurrentWindow();
    if (!window || !window->window()) {
        *why = "the window could not be shown on the display";
        return false;
    }
    // A control the check reads that the launcher's window no longer has
    // would leave its captions unmeasured: the check cannot be made.
    const MainWindowControls controls = ControlsOf(*window);
    if (const std::vector<std::string> missing = controls.MissingLinks(!home.empty()); !missing.empty()) {
        *why = "the launcher's window has no control named " + missing.front();
        return false;
    }
    if (Control* box = controls.browserBox; box && box->browser)
        box->browser->WhenLoaded([&loaded](const std::string&) { loaded = true; });
    RunUntil([&] { return gtk_widget_get_mapped(window->window()) && loaded; }, 20 * G_USEC_PER_SEC);
    Settle();
    if (Control* box = controls.browserBox; box && box->browser) box->browser->WhenLoaded(nullptr);
    return true;
}

std::optional<CutLine> FirstCutLine(int n) {
    Control* button = LoadedControls().linkButtons[n - 1];
    if (!button) return std::nullopt;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(button->widget));
    GtkAllocation shown;  // the label is clipped to its allocation
    gtk_widget_get_allocation(label, &shown);
    int x = 0, y = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
    const char* text = pango_layout_get_text(layout);
    const int lines = pango_layout_get_line_count(layout);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    std::optional<CutLine> cut;
    int index = 0;
    do {
        ++index;
        PangoRectangle ink, logical;
        pango_layout_iter_get_line_extents(iter, &ink, &logical);
        // A line that draws nothing (the empty one after a last line end, a
        // line of blanks) loses nothing when it is cut.
        if (ink.width <= 0 || ink.height <= 0) continue;
        PangoRectangle& r = ink;
        pango_extents_to_pixels(&r, nullptr);
        const bool inside = x + r.x >= shown.x && y + r.y >= shown.y && x + r.x + r.width <= shown.x + shown.width &&
                            y + r.y + r.height <= shown.y + shown.height;
        if (!inside) {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            GtkAllocation whole;
            gtk_widget_get_allocation(button->widget, &whole);
            cut = CutLine{index, lines, std::string(text + line->start_index, static_cast<std::size_t>(line->length)),
                          whole.width, whole.height};
            break;
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return cut;
}

bool SaveWindowImage(const std::string& path) {
    const MainWindow* shown = CurrentWindow();
    if (!shown || !shown->window()) return false;
    GtkWidget* window = shown->window();
    // Drawn as the users see it in front, whether or not this display made it the active one.
    gtk_widget_unset_state_flags(window, GTK_STATE_FLAG_BACKDROP);
    const int width = gtk_widget_get_allocated_width(window);
    const int height = gtk_widget_get_allocated_height(window);
    // Drawn on the display's own kind of surface, so that it is rendered the
    // way the window is on the screen, to the last pixel of a rounded corner.
    cairo_surface_t* surface =
        gdk_window_create_similar_surface(gtk_widget_get_window(window), CAIRO_CONTENT_COLOR, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
    cairo_surface_destroy(surface);
    const bool written = pixels && gdk_pixbuf_save(pixels, path.c_str(), "png", nullptr, nullptr);
    if (pixels) g_object_unref(pixels);
    return written;
}

void CloseCaptionWindow() {
    ShutDownShell();
    // The engine's processes write into the folder until they have ended
    // (the network process its cache): it goes after them.
    WaitForEngineProcesses(5 * G_USEC_PER_SEC);
    if (!RunFolder().empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(RunFolder(), ignored);
    }
}

}  // namespace vantelo
