// A film page starts the next episode by itself, with its sound: no click, not
// muted. The engine must let it play (no NotAllowedError) and its sound must
// reach the desktop's sound server (a PulseAudio null sink of the test's own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main_window_description.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/page.h"
#include "tests/support/sound_server.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

struct Start {
    const char* name;
    const char* video;   // the element, as the page writes it
    const char* script;  // what the page runs once it is parsed
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

class Autoplay : public ::testing::TestWithParam<Start> {};

TEST_P(Autoplay, PlaysWithSoundWithoutAClick) {
    const Start& start = GetParam();
    const std::string clip = std::string(std::getenv("HOME")) + "/episode.mp4";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=8:size=160x120:rate=15 "
                                "-f lavfi -i sine=duration=8 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
                                "-movflags +faststart '" +
                                clip + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SoundServer sound;
    ContentServer server;
    server.Put("/episode.mp4", ReadWholeFile(clip));
    server.Put("/index.html", std::string("<html><head><title>Home</title></head><body>") + start.video +
                                  "<script>var refused = '', v = document.getElementById('v');\n" + start.script +
                                  "</script></body></html>");
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));

    const bool playing = WaitForVideoPast(0.5);
    const std::string state = RunScript(
        BoxView(),
        "'time ' + v.currentTime.toFixed(2) + ', paused ' + v.paused + ', muted ' + v.muted + ', refused ' + refused");
    ASSERT_TRUE(playing) << state;
    EXPECT_EQ(RunScript(BoxView(), "String(v.muted)"), "false") << state;
    EXPECT_EQ(RunScript(BoxView(), "refused"), "") << state;
    EXPECT_TRUE(PumpUntil(
        [&] {
            PumpFor(std::chrono::milliseconds(100));
            return !sound.Streams().empty();
        },
        std::chrono::seconds(5)))
        << "no stream reached the sound server while the video played: " << state;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Autoplay,
    ::testing::Values(
        Start{"AutoplayAttribute", "<video id=v autoplay src='/episode.mp4'></video>",
              "v.addEventListener('pause', function () { if (v.currentTime < 0.5) refused = 'paused at start'; });"},
        Start{"PlayFromScript", "<video id=v src='/episode.mp4'></video>",
              "v.play().catch(function (e) { refused = e.name; });"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
