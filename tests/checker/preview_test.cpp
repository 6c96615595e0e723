// The checker's preview is the launcher's own window: its button row, drawn
// by the checker, is pixel for pixel the row the launcher shows on the same
// display, font and content, a cut caption included.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/checker/checker_run.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/launched_program.h"

namespace fs = std::filesystem;

namespace vantelo::test {
namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

struct Picture {
    GdkPixbuf* pixbuf = nullptr;
    explicit Picture(const fs::path& path) : pixbuf(gdk_pixbuf_new_from_file(path.c_str(), nullptr)) {}
    ~Picture() {
        if (pixbuf) g_object_unref(pixbuf);
    }
    int width() const { return gdk_pixbuf_get_width(pixbuf); }
    int height() const { return gdk_pixbuf_get_height(pixbuf); }
    // RGB of one pixel.
    unsigned At(int x, int y) const {
        const guchar* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                          x * gdk_pixbuf_get_n_channels(pixbuf);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

// The pixels that differ in the rows from `top` down.
int DifferingPixels(const Picture& a, const Picture& b, int top) {
    int differing = 0;
    for (int y = top; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.At(x, y) != b.At(x, y);
    return differing;
}

fs::path Shots() {
    const fs::path dir = fs::temp_directory_path() / ("vantelo-preview-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(Preview, TheButtonRowIsThePixelsOfTheLaunchersOwn) {
    StartDesktop();
    ContentServer server;  // the content server the test build names
    for (const auto& [path, bytes] : ContentSetFiles("three-lines", server.Base())) server.Put(path, bytes);
    server.Start();
    const fs::path dir = Shots();

    // The launcher, as the users see it.
    {
        LaunchedProgram launcher({});
        const std::string window =
            Output("timeout 30 xdotool search --sync --onlyvisible --name 'Vantelo软件' 2>/dev/null | head -1");
        ASSERT_FALSE(window.empty()) << launcher.Errors();
        // Its captions are written before it shows; it is taken once two
        // pictures in a row are the same, painted and settled.
        const std::string take = "import -window " + window + " '" + (dir / "launcher.png").string() + "'";
        std::string last, now;
        for (int tries = 0; tries < 50 && (now.empty() || now != last); ++tries) {
            last = now;
            if (!last.empty()) usleep(100'000);
            ASSERT_EQ(std::system(take.c_str()), 0);
            now = ReadWholeFile((dir / "launcher.png").string());
        }
        ASSERT_EQ(now, last) << "the window did not settle";
        PressKey(GDK_KEY_Escape);
        EXPECT_EQ(launcher.WaitForExit(), 0);
    }

    // The checker's preview of the same content on the same display.
    const CheckRun run = RunChecker({"--preview", (dir / "preview.png").string(), server.Base()});
    EXPECT_EQ(run.status, 1) << run.output << run.errors;  // the third line is cut, and said so
    EXPECT_NE(run.output.find("/eyy/2.txt: error: does not fit 按钮2"), std::string::npos) << run.output;

    const Picture launcher(dir / "launcher.png");
    const Picture preview(dir / "preview.png");
    ASSERT_TRUE(launcher.pixbuf && preview.pixbuf);
    ASSERT_EQ(preview.width(), launcher.width());
    ASSERT_EQ(preview.height(), launcher.height());
    // From the upper label down: both labels, all seven buttons.
    EXPECT_EQ(DifferingPixels(launcher, preview, 384), 0) << "pictures in " << dir;
    if (!HasFailure()) fs::remove_all(dir);
}

TEST(Preview, WithoutADisplayItDrawsOnItsOwnAndScalesWithTheText) {
    ContentServer server;
    for (const auto& [path, bytes] : ContentSetFiles("clean", server.Base())) server.Put(path, bytes);
    server.Start();
    const fs::path dir = Shots();
    // The user's own launcher profile is left alone.
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const std::vector<std::pair<std::string, std::optional<std::string>>> noDisplay = {
        {"DISPLAY", std::nullopt},       {"WAYLAND_DISPLAY", std::nullopt}, {"HOME", home.string()},
        {"XDG_DATA_HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt},  {"TMPDIR", dir.string()}};
    CheckRun run = RunChecker({"--preview", (dir / "plain.png").string(), server.Base()}, noDisplay);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    run = RunChecker({"--preview", (dir / "large.png").string(), "--text-scale", "1.5", server.Base()}, noDisplay);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    const Picture plain(dir / "plain.png");
    const Picture large(dir / "large.png");
    ASSERT_TRUE(plain.pixbuf && large.pixbuf);
    // A display without a window manager: the client area is the whole window.
    EXPECT_EQ(plain.width(), 752);
    EXPECT_EQ(plain.height(), 486);
    EXPECT_EQ(large.width(), 1128);
    EXPECT_EQ(large.height(), 729);
    // Nothing kept: no profile in the user's home, no folder of the run left behind.
    std::vector<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(home)) kept.push_back(entry.path().string());
    EXPECT_EQ(kept, std::vector<std::string>{});
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("vantelo-check-", 0), std::string::npos) << entry.path();
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace vantelo::test
