#include "window/close_question.h"

#include <string>
#include <vector>

#include "platform/desktop_language.h"
#include "web/browser_view.h"

namespace vantelo {

CloseQuestion::CloseQuestion(GtkWidget* window) : window_(window) {
    g_signal_connect(window, "delete-event", G_CALLBACK(OnClosing), this);
}

gboolean CloseQuestion::OnClosing(GtkWidget* window, GdkEvent*, gpointer data) {
    auto& self = *static_cast<CloseQuestion*>(data);
    if (!BrowserView::DownloadsRunning()) return FALSE;
    if (self.question_) {
        gtk_window_present(GTK_WINDOW(self.question_));
        return TRUE;
    }
    const UiLanguage language = DesktopLanguage();
    std::string names;
    for (const std::string& name : BrowserView::RunningDownloads()) names += (names.empty() ? "" : "\n") + name;
    const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
    GtkWidget* question = gtk_message_dialog_new(
        GTK_WINDOW(window), flags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
        Say(language, "下载尚未完成。退出会停止下载。", "A download has not finished. Quitting stops it."));
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s", names.c_str());
    gtk_widget_set_name(question, kDownloadQuitQuestionName);
    gtk_window_set_title(GTK_WINDOW(question), Say(language, "下载", "Download"));
    gtk_dialog_add_buttons(GTK_DIALOG(question), Say(language, "停止下载并退出", "_Stop and Quit"), GTK_RESPONSE_ACCEPT,
                           Say(language, "继续下载", "_Keep Downloading"), GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    self.question_ = question;
    g_signal_connect(
        question, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<CloseQuestion*>(data)->question_ = nullptr; }), &self);
    g_signal_connect(question, "response", G_CALLBACK(OnAnswered), &self);
    gtk_widget_show(question);
    return TRUE;
}

void CloseQuestion::OnAnswered(GtkDialog* question, int response, gpointer data) {
    auto& self = *static_cast<CloseQuestion*>(data);
    gtk_widget_destroy(GTK_WIDGET(question));
    if (response != GTK_RESPONSE_ACCEPT) return;
    BrowserView::StopDownloads();
    gtk_window_close(GTK_WINDOW(self.window_));  // nothing left running: it closes now
}

}  // namespace vantelo
