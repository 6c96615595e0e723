#include "web/download_window.h"

#include <gio/gio.h>

#include <string>

#include "base/gobject_ref.h"
#include "platform/default_handler.h"
#include "platform/desktop_language.h"

namespace vantelo {
namespace {

struct DownloadWindow {
    std::unique_ptr<Download> download;
    UiLanguage language = DesktopLanguage();
    GtkWidget* window = nullptr;
    GtkWidget* heading = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* detail = nullptr;
    GtkWidget* buttons = nullptr;
};

const char* L(const DownloadWindow& d, const char* chinese, const char* english) {
    return Say(d.language, chinese, english);
}

void ClearButtons(DownloadWindow& d) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(d.buttons));
    for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
}

GtkWidget* AddButton(DownloadWindow& d, const char* text, GCallback clicked) {
    GtkWidget* button = gtk_button_new_with_label(text);
    g_signal_connect_swapped(button, "clicked", clicked, &d);
    gtk_container_add(GTK_CONTAINER(d.buttons), button);
    gtk_widget_show(button);
    return button;
}

void CloseWindow(DownloadWindow* d) { gtk_widget_destroy(d->window); }

void CancelDownload(DownloadWindow* d) { d->download->Cancel(); }

void OpenFolder(DownloadWindow* d) {
    auto file = GObjectRef<GFile>::Adopt(g_file_new_for_path(d->download->destination().c_str()));
    auto folder = GObjectRef<GFile>::Adopt(g_file_get_parent(file.get()));
    if (!folder) return;
    GCharsRef uri(g_file_get_uri(folder.get()));
    // The desktop's own handler for folders: its file manager.
    OpenWithDefaultHandler(uri.get(), GTK_WINDOW(d->window));
}

void ShowProgress(DownloadWindow& d) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(d.bar), d.download->progress());
    GCharsRef received(g_format_size(d.download->received()));
    std::string detail = received.get();
    if (const guint64 total = d.download->total(); total > 0) {
        GCharsRef whole(g_format_size(total));
        detail += std::string(" / ") + whole.get();
    }
    gtk_label_set_text(GTK_LABEL(d.detail), detail.c_str());
}

void ShowFailure(DownloadWindow& d) {
    const std::string heading = std::string(L(d, "下载失败：", "Download failed: ")) + d.download->name();
    gtk_label_set_text(GTK_LABEL(d.heading), heading.c_str());
    gtk_label_set_text(GTK_LABEL(d.detail), d.download->failure().c_str());
    ClearButtons(d);
    gtk_widget_grab_focus(AddButton(d, L(d, "关闭", "Close"), G_CALLBACK(CloseWindow)));
}

void ShowFinished(DownloadWindow& d) {
    const std::string heading = std::string(L(d, "下载完成：", "Downloaded: ")) + d.download->name();
    gtk_label_set_text(GTK_LABEL(d.heading), heading.c_str());
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(d.bar), 1.0);
    gtk_label_set_text(GTK_LABEL(d.detail), d.download->destination().c_str());
    ClearButtons(d);
    gtk_widget_grab_focus(AddButton(d, L(d, "打开文件夹", "Open folder"), G_CALLBACK(OpenFolder)));
    AddButton(d, L(d, "关闭", "Close"), G_CALLBACK(CloseWindow));
}

void OnChanged(DownloadWindow& d) {
    switch (d.download->state()) {
        case Download::State::Running: return ShowProgress(d);
        case Download::State::Cancelled:
            // The user's own doing (or the launcher's end): nothing to say.
            gtk_widget_destroy(d.window);
            return;
        case Download::State::Failed: return ShowFailure(d);
        case Download::State::Finished: return ShowFinished(d);
    }
}

// Closing the window of a download still running cancels it.
gboolean OnDeleteWindow(GtkWidget*, GdkEvent*, gpointer data) {
    CancelDownload(static_cast<DownloadWindow*>(data));
    return FALSE;
}

GtkWidget* WrappedLabel(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
    gtk_label_set_selectable(GTK_LABEL(label), FALSE);
    return label;
}

}  // namespace

void ShowDownloadWindow(std::unique_ptr<Download> download, GtkWindow* parent) {
    auto* d = new DownloadWindow();
    d->download = std::move(download);

    d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(d->window, kDownloadWindowName);
    gtk_window_set_title(GTK_WINDOW(d->window), L(*d, "下载", "Download"));
    gtk_window_set_type_hint(GTK_WINDOW(d->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(d->window), FALSE);
    if (parent) {
        gtk_window_set_transient_for(GTK_WINDOW(d->window), parent);
        gtk_window_set_position(GTK_WINDOW(d->window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    gtk_window_set_default_size(GTK_WINDOW(d->window), 400, -1);
    // The window owns what it shows: both go when it is gone.
    g_signal_connect_data(
        d->window, "delete-event", G_CALLBACK(OnDeleteWindow), d,
        [](gpointer data, GClosure*) { delete static_cast<DownloadWindow*>(data); }, GConnectFlags{});

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 16);
    const std::string heading = std::string(L(*d, "正在下载：", "Downloading: ")) + d->download->name();
    d->heading = WrappedLabel(heading.c_str());
    d->bar = gtk_progress_bar_new();
    d->detail = WrappedLabel("");
    d->buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(d->buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(d->buttons), 8);
    gtk_box_pack_start(GTK_BOX(box), d->heading, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), d->bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), d->detail, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(box), d->buttons, FALSE, FALSE, 4);
    gtk_container_add(GTK_CONTAINER(d->window), box);
    AddButton(*d, L(*d, "取消", "Cancel"), G_CALLBACK(CancelDownload));
    gtk_widget_show_all(d->window);
    if (d->download->state() == Download::State::Failed) return ShowFailure(*d);  // it never started
    d->download->OnChange([d] { OnChanged(*d); });
}

}  // namespace vantelo
