#pragma once
// Closing MainWindow ends the program, and with it every download still
// running: the user says first whether that is what they want.
#include <gtk/gtk.h>

namespace vantelo {

// Name of the question's widget, for the desktop's tools and for tests.
inline constexpr const char* kDownloadQuitQuestionName = "vantelo-download-quit";

class CloseQuestion {
public:
    // Asks, whenever `window` is to close while downloads run, whether to stop
    // them and close or to keep downloading.
    explicit CloseQuestion(GtkWidget* window);
    CloseQuestion(const CloseQuestion&) = delete;
    CloseQuestion& operator=(const CloseQuestion&) = delete;

private:
    static gboolean OnClosing(GtkWidget* window, GdkEvent*, gpointer self);
    static void OnAnswered(GtkDialog* question, int response, gpointer self);

    GtkWidget* window_;
    GtkWidget* question_ = nullptr;  // while it is open
};

}  // namespace vantelo
