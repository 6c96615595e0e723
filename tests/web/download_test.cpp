// Downloads as the user meets them: a file chooser asks where to save, in the
// download folder with the site's name for the file; accepting saves the whole
// file and says so, cancelling saves nothing, and a broken transfer says it
// failed. A file of the chosen name is replaced only by a finished download;
// closing the launcher mid-download asks first, and ending a download with it
// leaves no part file even where the engine never gets to remove its own;
// downloads a page starts on its own get one chooser at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gobject_ref.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/page.h"
#include "tests/support/processes.h"
#include "tests/support/scripted_server.h"
#include "web/download_window.h"
#include "window/close_question.h"
#include "window/controls.h"
#include "window/main_window.h"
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
GtkWidget* Chooser() {
    return Toplevel([](GtkWidget* w) -> bool { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
}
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
bool Shows(GtkWidget* window, const std::string& text) { return TextsOf(window).find(text) != std::string::npos; }
int ChooserCount() {
    GList* windows = gtk_window_list_toplevels();
    int n = 0;
    for (GList* l = windows; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && GTK_IS_FILE_CHOOSER_DIALOG(l->data)) ++n;
    g_list_free(windows);
    return n;
}
// The chooser's question whether to replace a file of that name.
GtkWidget* ReplaceQuestion() {
    return Toplevel([](GtkWidget* w) -> bool {
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(w));
        return GTK_IS_MESSAGE_DIALOG(w) && parent && GTK_IS_FILE_CHOOSER_DIALOG(parent);
    });
}
GtkWidget* QuitQuestion() {
    return Toplevel([](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == kDownloadQuitQuestionName; });
}
void FindButton(GtkWidget* widget, gpointer data) {
    auto* want = static_cast<std::pair<std::string, GtkWidget*>*>(data);
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
        std::string(gtk_button_get_label(GTK_BUTTON(widget))) == want->first)
        want->second = widget;
    else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindButton, data);
}
GtkWidget* ButtonOf(GtkWidget* window, const std::string& label) {
    std::pair<std::string, GtkWidget*> want{label, nullptr};
    if (window) FindButton(window, &want);
    return want.second;
}

// The chooser asks whether to replace a file in a loop of its own, from which
// the test's waits do not return: this answers "replace" from inside it.
void ReplaceWhenAsked() {
    g_timeout_add(
        20,
        [](gpointer) -> gboolean {
            GtkWidget* question = ReplaceQuestion();
            if (!question) return G_SOURCE_CONTINUE;
            WaitUntilSettled(question);
            PressKey(GDK_KEY_Return);  // its default: replace
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

// A film served by the scripted server in two halves: the first at once, the
// rest (or a reset) only when the test lets it go on.
struct HeldFilm {
    enum Then { Finish, Break, Hold };
    std::atomic<Then> then{Hold};
    std::string body = std::string(20000, 'n') + "new film";
    const std::string name;
    explicit HeldFilm(std::string suggested = "film.mkv") : name(std::move(suggested)) {}
    ScriptedServer server{[this](int fd, const std::string&) {
        const std::string disposition = name.empty() ? "attachment" : "attachment; filename=\"" + name + "\"";
        ScriptedServer::Send(
            fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: " + disposition +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10000));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (then == Hold && !server.stopping() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (then == Finish) ScriptedServer::Send(fd, body.substr(10000));
        if (then == Break) ScriptedServer::Reset(fd);
    }};
};

class Downloads : public ::testing::Test {
protected:
    ContentServer server{
        80, "location /attachment/ { add_header Content-Disposition 'attachment; filename=\"trailer.mp4\"'; }"};
    std::string episode;
    std::string folder;
    void SetUp() override {
        for (int i = 0; i < 300000; ++i) episode += static_cast<char>('a' + i * 7 % 26);
        server.Put("/episode.bin", episode);
        server.Put("/attachment/trailer.mp4", episode.substr(0, 1000));
        server.Put("/index.html",
                   HtmlPage("Home", "<a id=get href='/episode.bin' download='第1集.bin' " + kFill + ">get</a>"));
        folder = std::string(getenv("HOME")) + "/Downloads";
        fs::create_directories(folder);
    }
    void Load() {
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("Home"));
    }
    void Write(const std::string& address) { WriteBoxAddress(address); }
    std::string Listing() {
        std::string names;
        for (const auto& e : fs::directory_iterator(folder)) names += e.path().filename().string() + "\n";
        return names;
    }
    std::size_t FilesInFolder() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }
    // The box's film, saved where the chooser offers, until half of it is in
    // and the server holds the rest.
    void DownloadHalfway(HeldFilm& film) {
        Load();
        Write(film.server.Address("/film.mkv"));
        ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
        WaitUntilSettled(Chooser());
        PressKey(GDK_KEY_Return);
        ASSERT_TRUE(PumpUntil([&] { return Shows(DownloadWindow(), "10.0") && FilesInFolder() >= 1u; }))
            << Listing() << TextsOf(DownloadWindow());
    }
};

TEST_F(Downloads, APromptAsksWhereAndAcceptingSavesTheWholeFileAndSaysSo) {
    Load();
    ClickWidget(BrowserBox().widget);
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
    EXPECT_TRUE(SameBytes(ReadWholeFile(saved), episode));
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
    EXPECT_EQ(Title(BoxView()), "Home");            // the page stays; no error page for a download
    ASSERT_NE(CurrentWindow()->window(), nullptr);  // Esc was the chooser's
}

TEST_F(Downloads, ATransferBrokenHalfwaySaysItFailed) {
    ScriptedServer broken([](int fd, const std::string&) {
        ScriptedServer::Send(
            fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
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

// A file of the chosen name is replaced only by a download that finished; one
// that broke or was cancelled leaves it as it was, and no part file behind.
struct ReplaceCase {
    const char* name;
    HeldFilm::Then end;  // Hold: the user cancels
    bool replaced;
};
// The case's name for the test's listing, in place of its bytes.
void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }
class ReplacingAFile : public Downloads, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingAFile, KeepsTheOldFileUntilTheNewOneIsWhole) {
    const ReplaceCase& c = GetParam();
    const std::string old = "old film, still wanted";
    const std::string path = folder + "/film.mkv";
    { std::ofstream(path, std::ios::binary) << old; }
    HeldFilm film;
    Load();
    Write(film.server.Address("/film.mkv"));
    ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
    WaitUntilSettled(Chooser());
    ReplaceWhenAsked();
    PressKey(GDK_KEY_Return);
    ASSERT_TRUE(PumpUntil([] { return DownloadWindow() != nullptr; }));
    // Half of it in: the old file untouched, the half beside it.
    ASSERT_TRUE(PumpUntil([&] { return Shows(DownloadWindow(), "10.0") && FilesInFolder() >= 2u; }))
        << Listing() << TextsOf(DownloadWindow());
    EXPECT_TRUE(SameBytes(ReadWholeFile(path), old));

    if (c.end == HeldFilm::Hold) {
        ClickWidget(ButtonOf(DownloadWindow(), "取消"));
        EXPECT_TRUE(PumpUntil([] { return DownloadWindow() == nullptr; }));
    } else {
        film.then = c.end;
        const char* said = c.replaced ? "下载完成" : "下载失败";
        EXPECT_TRUE(PumpUntil([&] { return Shows(DownloadWindow(), said); })) << TextsOf(DownloadWindow());
    }
    EXPECT_TRUE(PumpUntil([&] { return FilesInFolder() == 1u; })) << Listing();
    EXPECT_TRUE(SameBytes(ReadWholeFile(path), c.replaced ? film.body : old));
}

INSTANTIATE_TEST_SUITE_P(Ends, ReplacingAFile,
                         ::testing::Values(ReplaceCase{"Finished", HeldFilm::Finish, true},
                                           ReplaceCase{"Broken", HeldFilm::Break, false},
                                           ReplaceCase{"Cancelled", HeldFilm::Hold, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the launcher while a download runs asks first: keeping the download
// keeps the launcher; stopping it ends both and leaves no part file.
TEST_F(Downloads, ClosingTheLauncherMidDownloadAsksFirst) {
    HeldFilm film;
    ASSERT_NO_FATAL_FAILURE(DownloadHalfway(film));
    GtkWidget* launcher = CurrentWindow()->window();

    gtk_window_close(GTK_WINDOW(launcher));  // as the window manager's close button
    ASSERT_TRUE(PumpUntil([] { return QuitQuestion() != nullptr; }));
    WaitUntilSettled(QuitQuestion());
    EXPECT_TRUE(Shows(QuitQuestion(), "film.mkv")) << TextsOf(QuitQuestion());
    PressKey(GDK_KEY_Return);  // its default: go on downloading
    EXPECT_TRUE(PumpUntil([] { return QuitQuestion() == nullptr; }));
    ASSERT_EQ(CurrentWindow()->window(), launcher);
    EXPECT_TRUE(Shows(DownloadWindow(), "正在下载")) << TextsOf(DownloadWindow());

    gtk_window_close(GTK_WINDOW(launcher));
    ASSERT_TRUE(PumpUntil([] { return QuitQuestion() != nullptr; }));
    WaitUntilSettled(QuitQuestion());
    ClickWidget(ButtonOf(QuitQuestion(), "停止下载并退出"));
    EXPECT_TRUE(PumpUntil([] { return CurrentWindow()->window() == nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return FilesInFolder() == 0u; })) << Listing();
}

// The engine's network process, held still (stopped) while this lives: the
// engine does nothing of its own until it is let go.
class NetworkProcessHeld {
public:
    NetworkProcessHeld() {
        const std::set<pid_t> found = DescendantsNamed(getpid(), "WebKitNetworkPr");
        if (found.size() == 1) pid_ = *found.begin();
        if (pid_ > 0) kill(pid_, SIGSTOP);
    }
    ~NetworkProcessHeld() {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }
    NetworkProcessHeld(const NetworkProcessHeld&) = delete;
    NetworkProcessHeld& operator=(const NetworkProcessHeld&) = delete;
    // Whether it has stopped.
    bool held() const {
        return pid_ > 0 && PumpUntil([this] {
                   const std::vector<ProcessEntry> all = ListProcesses();
                   return std::any_of(all.begin(), all.end(),
                                      [this](const ProcessEntry& p) { return p.pid == pid_ && p.state == 'T'; });
               });
    }

private:
    pid_t pid_ = 0;
};

// How the user ends a download with the launcher.
void StopAndQuit() {
    gtk_window_close(GTK_WINDOW(CurrentWindow()->window()));
    ASSERT_TRUE(PumpUntil([] { return QuitQuestion() != nullptr; }));
    WaitUntilSettled(QuitQuestion());
    ClickWidget(ButtonOf(QuitQuestion(), "停止下载并退出"));
    ASSERT_TRUE(PumpUntil([] { return CurrentWindow()->window() == nullptr; }));
}
void CloseTheDownloadsWindow() {
    gtk_window_close(GTK_WINDOW(DownloadWindow()));  // as its frame's close button
    ASSERT_TRUE(PumpUntil([] { return DownloadWindow() == nullptr; }));
}

struct EndCase {
    const char* name;
    void (*end)();
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
class EndingMidDownload : public Downloads, public ::testing::WithParamInterface<EndCase> {};

// A download the user ends mid-body (the launcher quit with it stopped, or its
// window closed) leaves no part file even where the engine never gets to it:
// the engine removes its files only once its network process has taken the
// cancel, which the launcher does not wait for (it exits, and a session that
// ends with it may take the network process first). The network process is
// held still from before the user's word until the folder is read, so what is
// gone then, the launcher removed.
TEST_P(EndingMidDownload, LeavesNoPartFileWithoutWaitingForTheEngine) {
    HeldFilm film;
    ASSERT_NO_FATAL_FAILURE(DownloadHalfway(film));

    NetworkProcessHeld engine;
    ASSERT_TRUE(engine.held()) << "the engine has no network process of its own to hold";
    ASSERT_NO_FATAL_FAILURE(GetParam().end());
    EXPECT_EQ(Listing(), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, EndingMidDownload,
                         ::testing::Values(EndCase{"StopAndQuit", StopAndQuit},
                                           EndCase{"DownloadsWindowClosed", CloseTheDownloadsWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

// The name a site suggests, as the chooser offers it and the file is saved.
struct NameCase {
    const char* label;
    std::string sent;
    std::string offered;
    std::string path = "/film";
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }
class SuggestedNames : public Downloads, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SuggestedNames, AreOfferedAsTextThatCanBeSaved) {
    const NameCase& c = GetParam();
    HeldFilm film(c.sent);
    film.then = HeldFilm::Finish;
    Load();
    Write(film.server.Address(c.path));
    ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
    WaitUntilSettled(Chooser());
    GCharsRef name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(Chooser())));
    EXPECT_EQ(std::string(name.get() ?: ""), c.offered);
    PressKey(GDK_KEY_Return);
    EXPECT_TRUE(PumpUntil([] { return Shows(DownloadWindow(), "下载完成"); })) << TextsOf(DownloadWindow());
    EXPECT_TRUE(SameBytes(ReadWholeFile(folder + "/" + c.offered), film.body)) << Listing();
}

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

INSTANTIATE_TEST_SUITE_P(Names, SuggestedNames,
                         ::testing::Values(
                             // 电影第1集.mp4 in code page 936, in the address (the engine's network
                             // side has already made a header's such bytes U+FFFD)
                             NameCase{"CodePage936", "", "电影第1集.mp4", "/%B5%E7%D3%B0%B5%DA1%BC%AF.mp4"},
                             // 300 bytes: cut to 255 at a whole character, the extension kept
                             NameCase{"TooLong", "ab" + Repeat("片", 98) + ".mp4", "ab" + Repeat("片", 83) + ".mp4"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A page that starts ten downloads as it loads, with no click, gets one
// chooser; the others are cancelled and the chooser says so.
TEST_F(Downloads, DownloadsAPageStartsAloneGetOneChooserAtATime) {
    std::string frames;
    for (int i = 0; i < 10; ++i) {
        server.Put("/attachment/part" + std::to_string(i) + ".mp4", "part");
        frames += "f=document.createElement('iframe');f.src='/attachment/part" + std::to_string(i) +
                  ".mp4';document.body.appendChild(f);";
    }
    server.Put("/index.html", HtmlPage("Home", "<script>onload=()=>{let f;" + frames + "}</script>"));
    Load();
    ASSERT_TRUE(PumpUntil([] { return Chooser() != nullptr; }));
    EXPECT_TRUE(PumpUntil([] { return Shows(Chooser(), "另有 9 个下载已取消"); }, std::chrono::seconds(20)))
        << TextsOf(Chooser());
    EXPECT_EQ(ChooserCount(), 1);
    WaitUntilSettled(Chooser());
    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(PumpUntil([] { return Chooser() == nullptr; }));
    EXPECT_EQ(ChooserCount(), 0);
    EXPECT_EQ(FilesInFolder(), 0u);
}

}  // namespace
}  // namespace vantelo::test
