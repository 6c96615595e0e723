#include "web/download_prompt.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/fetch_in_progress.h"
#include "base/gobject_ref.h"
#include "platform/default_handler.h"
#include "platform/screen_geometry.h"
#include "web/desktop_language.h"
#include "web/download_file.h"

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
    std::string part;  // where the bytes go until the last is in; "" once gone or in place
    UiLanguage language = DesktopLanguage();
    GtkWidget* window = nullptr;
    GtkWidget* heading = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* detail = nullptr;
    GtkWidget* buttons = nullptr;
    bool over = false;    // finished, failed or cancelled
    bool failed = false;

    ~DownloadWindow();
};

// The downloads still running, for the launcher to ask about when it closes.
std::vector<DownloadWindow*>& Running() {
    static std::vector<DownloadWindow*> running;
    return running;
}

void Ended(DownloadWindow& d) {
    d.over = true;
    std::erase(Running(), &d);
}

DownloadWindow::~DownloadWindow() {
    g_signal_handlers_disconnect_by_data(download.get(), this);
    std::erase(Running(), this);
    RemovePartFile(part);  // closed or cancelled before the end
}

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
    // The desktop's own handler for folders: its file manager.
    OpenWithDefaultHandler(uri.get(), GTK_WINDOW(d->window));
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

void ShowFailure(DownloadWindow& d, const char* why) {
    d.failed = true;
    const std::string heading = std::string(L(d, "下载失败：", "Download failed: ")) + d.name;
    gtk_label_set_text(GTK_LABEL(d.heading), heading.c_str());
    gtk_label_set_text(GTK_LABEL(d.detail), why ? why : "");
    ClearButtons(d);
    gtk_widget_grab_focus(AddButton(d, L(d, "关闭", "Close"), G_CALLBACK(CloseWindow)));
}

void OnFailed(WebKitDownload*, GError* error, gpointer data) {
    auto& d = *static_cast<DownloadWindow*>(data);
    Ended(d);
    // A file the download was to replace is still there as it was.
    RemovePartFile(d.part);
    d.part.clear();
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        gtk_widget_destroy(d.window);  // the user's own doing: nothing to say
        return;
    }
    ShowFailure(d, error ? error->message : nullptr);
}

void OnFinished(WebKitDownload*, gpointer data) {
    auto& d = *static_cast<DownloadWindow*>(data);
    if (d.over || !d.window) return;  // failed, or stopped with the launcher
    Ended(d);
    std::string why;
    const bool inPlace = PutInPlace(d.part, d.destination, &why);
    d.part.clear();
    if (!inPlace) {
        ShowFailure(d, why.c_str());
        return;
    }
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

// Stops every download still running, its part file gone with it.
void StopAll() {
    const std::vector<DownloadWindow*> running = Running();
    for (DownloadWindow* d : running) {
        Ended(*d);
        RemovePartFile(d->part);
        d->part.clear();
        webkit_download_cancel(d->download.get());
    }
}

GtkWidget*& QuitQuestion() {
    static GtkWidget* question = nullptr;
    return question;
}

void OnQuitAnswered(GtkDialog* question, int response, gpointer data) {
    gtk_widget_destroy(GTK_WIDGET(question));
    if (response != GTK_RESPONSE_ACCEPT) return;
    StopAll();
    gtk_window_close(GTK_WINDOW(data));  // nothing left running: it closes now
}

// Closing the launcher ends the program, and with it every download: the user
// says first whether that is what they want.
gboolean OnLauncherClosing(GtkWidget* launcher, GdkEvent*, gpointer) {
    if (Running().empty()) return FALSE;
    if (QuitQuestion()) {
        gtk_window_present(GTK_WINDOW(QuitQuestion()));
        return TRUE;
    }
    const UiLanguage language = DesktopLanguage();
    std::string names;
    for (DownloadWindow* d : Running()) names += (names.empty() ? "" : "\n") + d->name;
    const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
    GtkWidget* question = gtk_message_dialog_new(
        GTK_WINDOW(launcher), flags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
        Say(language, "下载尚未完成。退出会停止下载。", "A download has not finished. Quitting stops it."));
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s", names.c_str());
    gtk_widget_set_name(question, kDownloadQuitQuestionName);
    gtk_window_set_title(GTK_WINDOW(question), Say(language, "下载", "Download"));
    gtk_dialog_add_buttons(GTK_DIALOG(question), Say(language, "停止下载并退出", "_Stop and Quit"), GTK_RESPONSE_ACCEPT,
                           Say(language, "继续下载", "_Keep Downloading"), GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    QuitQuestion() = question;
    g_signal_connect(question, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { QuitQuestion() = nullptr; }), nullptr);
    g_signal_connect(question, "response", G_CALLBACK(OnQuitAnswered), launcher);
    gtk_widget_show(question);
    return TRUE;
}

// The window whose closing ends the program: the one the download's page is
// in, unless that is a window a page opened, which closes alone.
GtkWindow* MainWindowFor(WebKitDownload* download) {
    GtkWindow* own = LauncherWindowFor(download);
    GtkWidget* child = own ? gtk_bin_get_child(GTK_BIN(own)) : nullptr;
    if (!child || !WEBKIT_IS_WEB_VIEW(child)) return own;
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l && !found; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        GtkWidget* inside = GTK_IS_BIN(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
        if (gtk_widget_get_visible(w) && !GTK_IS_DIALOG(w) && !gtk_window_get_transient_for(GTK_WINDOW(w)) &&
            gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_TOPLEVEL && inside && !WEBKIT_IS_WEB_VIEW(inside) &&
            std::string(gtk_widget_get_name(w)) != kDownloadWindowName)
            found = GTK_WINDOW(w);
    }
    g_list_free(windows);
    return found;
}

void AskBeforeQuitting(GtkWindow* launcher) {
    if (!launcher || g_object_get_data(G_OBJECT(launcher), "vantelo-downloads-quit")) return;
    g_object_set_data(G_OBJECT(launcher), "vantelo-downloads-quit", GINT_TO_POINTER(1));
    g_signal_connect(launcher, "delete-event", G_CALLBACK(OnLauncherClosing), nullptr);
    // Gone without being asked (the program ending on an error): no part file stays.
    g_signal_connect(launcher, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { StopAll(); }), nullptr);
}

void OpenDownloadWindow(WebKitDownload* download, GtkWindow* launcher, const std::string& destination,
                        const std::string& part, const std::string& why) {
    auto* d = new DownloadWindow();
    d->download = GObjectRef<WebKitDownload>::Retain(download);
    d->destination = destination;
    d->part = part;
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
    gtk_widget_show_all(d->window);
    if (part.empty()) {  // no file could be made in that folder; the download was stopped
        d->over = true;
        ShowFailure(*d, why.c_str());
        return;
    }

    Running().push_back(d);
    g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDeleteWindow), d);
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), d);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), d);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), d);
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
        // The bytes go to a part file of their own; a file of the chosen name
        // (the chooser asked before replacing it) stays until they are all in.
        std::string why;
        const std::string part = CreatePartFile(path.get(), &why);
        if (part.empty()) {
            webkit_download_cancel(download);
        } else {
            webkit_download_set_allow_overwrite(download, TRUE);  // the part file, made empty for it
            webkit_download_set_destination(download, part.c_str());
            AskBeforeQuitting(MainWindowFor(download));
        }
        OpenDownloadWindow(download, LauncherWindowFor(download), path.get(), part, why);
    }
    gtk_widget_destroy(GTK_WIDGET(chooser));
}

// The chooser open now, if any, and its note of the downloads refused meanwhile.
struct OpenChooser {
    GtkWidget* chooser = nullptr;
    GtkWidget* note = nullptr;
    int refused = 0;
};
OpenChooser& Asking() {
    static OpenChooser open;
    return open;
}

// One chooser at a time: a download that comes while one asks (a page starting
// them on its own, one after another) is cancelled, and the chooser says so.
void Refuse(WebKitDownload* download) {
    webkit_download_cancel(download);
    OpenChooser& open = Asking();
    ++open.refused;
    GCharsRef text(g_strdup_printf(Say(DesktopLanguage(), "另有 %d 个下载已取消：一次只问一个。",
                                       "%d more downloads were cancelled: one is asked at a time."),
                                   open.refused));
    gtk_label_set_text(GTK_LABEL(open.note), text.get());
    gtk_widget_show(open.note);
}

void AskWhereTo(WebKitDownload* download, const char* suggested) {
    if (Asking().chooser) {
        Refuse(download);
        return;
    }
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
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggested);
    GtkWidget* note = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(note), 0);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(chooser), note);
    Asking() = {chooser, note, 0};
    g_signal_connect(chooser, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { Asking() = {}; }), nullptr);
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
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    WhenNoFetch([kept, name = SuggestedFileName(suggested, uri)] { AskWhereTo(kept->get(), name.c_str()); });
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
