#include "web/download_chooser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "base/fetch_in_progress.h"
#include "base/gobject_ref.h"
#include "platform/desktop_language.h"
#include "platform/screen_geometry.h"
#include "web/download_file.h"
#include "web/download_list.h"
#include "web/download_window.h"

namespace vantelo {

std::string DownloadFolder() {
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (special && g_file_test(special, G_FILE_TEST_IS_DIR)) return special;
    GCharsRef downloads(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
    if (g_file_test(downloads.get(), G_FILE_TEST_IS_DIR)) return downloads.get();
    return g_get_home_dir();
}

namespace {

// The window of the page that started the download: the chooser and the
// download's window stand over it.
GtkWindow* LauncherWindowFor(WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    return toplevel && GTK_IS_WINDOW(toplevel) && gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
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
    GCharsRef path(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))
                                                   : nullptr);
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
        }
        ShowDownloadWindow(std::make_unique<Download>(download, path.get(), part, why), LauncherWindowFor(download));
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
    GtkWidget* chooser = gtk_file_chooser_dialog_new(Say(language, "保存文件", "Save File"),
                                                     LauncherWindowFor(download), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                     Say(language, "取消", "_Cancel"), GTK_RESPONSE_CANCEL,
                                                     Say(language, "保存", "_Save"), GTK_RESPONSE_ACCEPT, nullptr);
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
    // The question goes with the chooser, answered or not.
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(OnChooserAnswered), question,
        [](gpointer q, GClosure*) { delete static_cast<Question*>(q); }, GConnectFlags{});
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
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace vantelo
