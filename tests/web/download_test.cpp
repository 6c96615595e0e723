// Downloads as the user meets them: a file chooser asks where to save, in the
// download folder with the site's name for the file; accepting saves the whole
// file and says so, cancelling saves nothing, and a broken transfer says it
// failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/gobject_ref.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/page.h"
#include "tests/support/scripted_server.h"
#include "web/download_prompt.h"
#include "window/controls.h"
#include "window/live_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace fs = std::filesystem;
namespace {

const std::string kFill = "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block'";

GtkWidget* Toplevel(bool (*match)(GtkWidget*)) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = windows; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && match(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
    g_list_free(windows);
    return found;
}
GtkWidget* Chooser() { return Toplevel([](GtkWidget* w) -> bool { return GTK_IS_FILE_CHOOSER_DIALOG(w); }); }
GtkWidget* DownloadWindow() {
    return Toplevel([](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == kDownloadWindowName; });
}

// Every text the window shows: its labels and its buttons.
void CollectTexts(GtkWidget* widget, gpointer out) {
    auto* text = static_cast<std::string*>(out);
    if (GTK_IS_LABEL(widget)) *text += std::string(gtk_label_get_text(GTK_LABEL(widget))) + "\n";
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectTexts, out);
}
std::string TextsOf(GtkWidget* window) {
    std::string text;
    if (window) CollectTexts(window, &text);
    return text;
}

class Downloads : public ::testing::Test {
protected:
    ContentServer server{80, "location /attachment/ { add_header Content-Disposition 'attachment; filename=\"trailer.mp4\"'; }"};
    std::string episode;
    std::string folder;
    void SetUp() override {
        for (int i = 0; i < 300000; ++i) episode += static_cast<char>('a' + i * 7 % 26);
        server.Put("/episode.bin", episode);
        server.Put("/attachment/trailer.mp4", episode.substr(0, 1000));
        server.Put("/index.html", HtmlPage("Home", "<a id=get href='/episode.bin' download='第1集.bin' " + kFill + ">get</a>"));
        folder = std::string(getenv("HOME")) + "/Downloads";
        fs::create_directories(folder);
    }
    void Load() {
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("Home"));
    }
    void Write(const std::string& address) { WriteBoxAddress(address); }
    std::size_t FilesInFolder() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }
};

TEST_F(Downloads, APromptAsksWhereAndAcceptingSavesTheWholeFileAndSaysSo) {
    Load();
    ClickWidget(FindControl("超文本浏览框1")->widget);
    ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
    GtkWidget* chooser = Chooser();
    WaitUntilSettled(chooser);
    GCharsRef current(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser)));
    EXPECT_EQ(std::string(current.get() ?: ""), folder);
    GCharsRef name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser)));
    EXPECT_EQ(std::string(name.get() ?: ""), "第1集.bin");
    EXPECT_EQ(FilesInFolder(), 0u);  // nothing before the user's word

    PressKey(GDK_KEY_Return);  // the chooser's default: save
    const std::string saved = folder + "/第1集.bin";
    ASSERT_TRUE(PumpUntil([&] { return TextsOf(DownloadWindow()).find("下载完成") != std::string::npos; }))
        << TextsOf(DownloadWindow());
    EXPECT_EQ(ReadWholeFile(saved), episode);
    const std::string texts = TextsOf(DownloadWindow());
    EXPECT_NE(texts.find("第1集.bin"), std::string::npos) << texts;
    EXPECT_NE(texts.find("打开文件夹"), std::string::npos) << texts;
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(Downloads, CancellingThePromptOfAnAttachmentSavesNothing) {
    Load();
    Write("http://127.0.0.1/attachment/trailer.mp4");
    ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
    GtkWidget* chooser = Chooser();
    WaitUntilSettled(chooser);
    GCharsRef name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser)));
    EXPECT_EQ(std::string(name.get() ?: ""), "trailer.mp4");
    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(PumpUntil([] { return Chooser() == nullptr; }));
    PumpFor(std::chrono::seconds(1));
    EXPECT_EQ(FilesInFolder(), 0u);
    EXPECT_EQ(DownloadWindow(), nullptr);
    EXPECT_EQ(Title(BoxView()), "Home");  // the page stays; no error page for a download
    ASSERT_NE(CurrentWindow()->window, nullptr);  // Esc was the chooser's
}

TEST_F(Downloads, ATransferBrokenHalfwaySaysItFailed) {
    ScriptedServer broken([](int fd, const std::string&) {
        ScriptedServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Content-Disposition: attachment; filename=\"film.mkv\"\r\nContent-Length: 1000000\r\n\r\n" +
                                 std::string(1000, 'x'));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ScriptedServer::Reset(fd);
    });
    Load();
    Write(broken.Address("/film.mkv"));
    ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
    WaitUntilSettled(Chooser());
    PressKey(GDK_KEY_Return);
    EXPECT_TRUE(PumpUntil([] { return TextsOf(DownloadWindow()).find("下载失败") != std::string::npos; }))
        << TextsOf(DownloadWindow());
    EXPECT_FALSE(fs::exists(folder + "/film.mkv"));
}

}  // namespace
}  // namespace vantelo::test
