#include "web/download_prompt.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/fetch_in_progress.h"
#include "base/gobject_ref.h"
#include "platform/screen_geometry.h"
#include "web/desktop_language.h"

namespace vantelo {

std::string DownloadFolder() {
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (special && g_file_test(special, G_FILE_TEST_IS_DIR)) return special;
    GCharsRef downloads(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
    if (g_file_test(downloads.get(), G_FILE_TEST_IS_DIR)) return downloads.get();
    return g_get_home_dir();
}

namespace {

// One download from the user's "save" on: its window and what it shows.
struct DownloadWindow {
    GObjectRef<WebKitDownload> download;
    std::string name;
    std::string destination;
    UiLanguage language = DesktopLanguage();
    GtkWidget* window = nullptr;
    GtkWidget* heading = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* detail = nullptr;
    GtkWidget* buttons = nullptr;
    bool over = false;    // finished, failed or cancelled
    bool failed = false;

    ~DownloadWindow() { g_signal_handlers_disconnect_by_data(download.get(), this); }
};

const char* L(const DownloadWindow& d, const char* chinese, const char* english) { return Say(d.language, chinese, english); }

GtkWindow* LauncherWindowFor(WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    return toplevel && GTK_IS_WINDOW(toplevel) && gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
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

void CancelDownload(DownloadWindow* d) {
    if (!d->over) webkit_download_cancel(d->download.get());
}

void OpenFolder(DownloadWindow* d) {
    auto file = GObjectRef<GFile>::Adopt(g_file_new_for_path(d->destination.c_str()));
    auto folder = GObjectRef<GFile>::Adopt(g_file_get_parent(file.get()));
    if (!folder) return;
    GCharsRef uri(g_file_get_uri(folder.get()));
    // The desktop's own handler for folders (its file manager); a failure is its own to show.
    g_app_info_launch_default_for_uri(uri.get(), nullptr, nullptr);
}

void ShowProgress(DownloadWindow& d) {
    WebKitDownload* download = d.download.get();
    const double fraction = webkit_download_get_estimated_progress(download);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(d.bar), fraction);
    GCharsRef received(g_format_size(webkit_download_get_received_data_length(download)));
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
    std::string detail = received.get();
    if (total > 0) {
        GCharsRef whole(g_format_size(total));
        detail += std::string(" / ") + whole.get();
    }
    gtk_label_set_text(GTK_LABEL(d.detail), detail.c_str());
}

void OnReceivedData(WebKitDownload*, guint64, gpointer data) { ShowProgress(*static_cast<DownloadWindow*>(data)); }

void OnFailed(WebKitDownload*, GError* error, gpointer data) {
    auto& d = *static_cast<DownloadWindow*>(data);
    d.over = true;
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        gtk_widget_destroy(d.window);  // the user's own doing: nothing to say
        return;
    }
    d.failed = true;
    const std::string heading = std::string(L(d, "下载失败：", "Download failed: ")) + d.name;
    gtk_label_set_text(GTK_LABEL(d.heading), heading.c_str());
    gtk_label_set_text(GTK_LABEL(d.detail), error && error->message ? error->message : "");
    ClearButtons(d);
    gtk_widget_grab_focus(AddButton(d, L(d, "关闭", "Close"), G_CALLBACK(CloseWindow)));
}

void OnFinished(WebKitDownload*, gpointer data) {
    auto& d = *static_cast<DownloadWindow*>(data);
    if (d.failed || !d.window) return;
    d.over = true;
    const std::string heading = std::string(L(d, "下载完成：", "Downloaded: ")) + d.name;
    gtk_label_set_text(GTK_LABEL(d.heading), heading.c_str());
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(d.bar), 1.0);
    gtk_label_set_text(GTK_LABEL(d.detail), d.destination.c_str());
    ClearButtons(d);
    gtk_widget_grab_focus(AddButton(d, L(d, "打开文件夹", "Open folder"), G_CALLBACK(OpenFolder)));
    AddButton(d, L(d, "关闭", "Close"), G_CALLBACK(CloseWindow));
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

void OpenDownloadWindow(WebKitDownload* download, GtkWindow* launcher, const std::string& destination) {
    auto* d = new DownloadWindow();
    d->download = GObjectRef<WebKitDownload>::Retain(download);
    d->destination = destination;
    GCharsRef base(g_path_get_basename(destination.c_str()));
    d->name = base.get();

    d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(d->window, kDownloadWindowName);
    gtk_window_set_title(GTK_WINDOW(d->window), L(*d, "下载", "Download"));
    gtk_window_set_type_hint(GTK_WINDOW(d->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(d->window), FALSE);
    if (launcher) {
        gtk_window_set_transient_for(GTK_WINDOW(d->window), launcher);
        gtk_window_set_position(GTK_WINDOW(d->window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    gtk_window_set_default_size(GTK_WINDOW(d->window), 400, -1);
    g_object_set_data_full(G_OBJECT(d->window), "vantelo-download-state", d,
                           [](gpointer state) { delete static_cast<DownloadWindow*>(state); });

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 16);
    const std::string heading = std::string(L(*d, "正在下载：", "Downloading: ")) + d->name;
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

    g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDeleteWindow), d);
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), d);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), d);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), d);
    gtk_widget_show_all(d->window);
}

// The question "where to?" for one download; answered or not, it ends with its chooser.
struct Question {
    GObjectRef<WebKitDownload> download;
    bool answered = false;
    ~Question() {
        if (!answered) webkit_download_cancel(download.get());  // nothing is saved without the user's word
    }
};

void OnChooserAnswered(GtkDialog* chooser, int response, gpointer data) {
    auto* question = static_cast<Question*>(data);
    WebKitDownload* download = question->download.get();
    GCharsRef path(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)) : nullptr);
    if (path.get()) {
        question->answered = true;
        // The chooser asked before replacing a file of that name.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, path.get());
        OpenDownloadWindow(download, LauncherWindowFor(download), path.get());
    }
    gtk_widget_destroy(GTK_WIDGET(chooser));
}

void AskWhereTo(WebKitDownload* download, const char* suggested) {
    const UiLanguage language = DesktopLanguage();
    GtkWidget* chooser = gtk_file_chooser_dialog_new(Say(language, "保存文件", "Save File"), LauncherWindowFor(download),
                                                     GTK_FILE_CHOOSER_ACTION_SAVE, Say(language, "取消", "_Cancel"),
                                                     GTK_RESPONSE_CANCEL, Say(language, "保存", "_Save"),
                                                     GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(chooser), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), DownloadFolder().c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggested && *suggested ? suggested : "download");
    auto* question = new Question{GObjectRef<WebKitDownload>::Retain(download)};
    g_object_set_data_full(G_OBJECT(chooser), "vantelo-download-question", question,
                           [](gpointer q) { delete static_cast<Question*>(q); });
    g_signal_connect(chooser, "response", G_CALLBACK(OnChooserAnswered), question);
    gtk_widget_show(chooser);
    // Left to itself the chooser sizes itself for 40 lines of files, taller
    // than a small screen; this size shows the folder and the name at once.
    constexpr int kWidth = 760, kHeight = 520;
    gtk_window_resize(GTK_WINDOW(chooser), kWidth, kHeight);
    if (GtkWindow* launcher = LauncherWindowFor(download); launcher && gtk_widget_get_window(GTK_WIDGET(launcher))) {
        GdkRectangle over;
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(launcher)), &over);
        gtk_window_move(GTK_WINDOW(chooser), std::max(0, over.x + CentredOrigin(over.width, kWidth)),
                        std::max(0, over.y + CentredOrigin(over.height, kHeight)));
    }
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
    // Asked while the launcher waits for a fetch: once it has ended.
    auto kept = std::make_shared<GObjectRef<WebKitDownload>>(GObjectRef<WebKitDownload>::Retain(download));
    WhenNoFetch([kept, name = std::string(suggested ? suggested : "")] { AskWhereTo(kept->get(), name.c_str()); });
    return TRUE;  // the destination comes when the user answers
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
}

}  // namespace

void AskBeforeDownloads(WebKitWebContext* context) {
    if (g_object_get_data(G_OBJECT(context), "vantelo-downloads-ask")) return;
    g_object_set_data(G_OBJECT(context), "vantelo-downloads-ask", GINT_TO_POINTER(1));
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace vantelo
