// Film and TV pages play: short clips made here with ffmpeg (H.264/AAC in MP4,
// VP8 in WebM, HLS segments, DASH segments), played by the BrowserBox from
// nginx, on their own or through the web players film sites use (installed
// from npm into tests/web/players by scripts/test); their time must advance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main_window_description.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/page.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

namespace fs = std::filesystem;

struct Clip {
    const char* name;
    const char* folder;     // made into $HOME/<folder>, served as /<folder>/
    const char* frame;      // width x height
    const char* ffmpegOut;  // ffmpeg's output options and file, run inside the folder
    const char* player;     // the player's script under node_modules, or ""
    const char* start;      // plays the clip in <video id=v>; failures go into `failures`
    // Where the engine itself cannot play the clip (see the README), the case
    // is skipped while it stalls and passes when a newer engine plays it.
    const char* engineStall;
};

void PrintTo(const Clip& c, std::ostream* os) { *os << c.name; }

const fs::path kPlayers = fs::path(VANTELO_SOURCE_DIR) / "tests/web/players/node_modules";

class Media : public ::testing::TestWithParam<Clip> {};

TEST_P(Media, PlaysInTheBox) {
    const Clip& clip = GetParam();
    const fs::path made = fs::path(std::getenv("HOME")) / clip.folder;
    fs::create_directories(made);
    const std::string command = "cd '" + made.string() +
                                "' && ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=6:size=" + clip.frame +
                                ":rate=15 -f lavfi -i sine=duration=6 " + clip.ffmpegOut;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ContentServer server;
    for (const auto& entry : fs::recursive_directory_iterator(made))
        if (entry.is_regular_file())
            server.Put("/" + std::string(clip.folder) + "/" + fs::relative(entry.path(), made).string(),
                       ReadWholeFile(entry.path()));
    std::string head;
    if (*clip.player) {
        const fs::path player = kPlayers / clip.player;
        ASSERT_TRUE(fs::exists(player))
            << player << " is missing: scripts/test installs the players (npm ci in tests/web/players)";
        server.Put("/player.js", ReadWholeFile(player));
        head = "<script src='/player.js'></script>";
    }
    server.Put("/index.html",
               "<html><head><title>Home</title>" + head +
                   "</head><body>"
                   "<video id=v muted width=320 height=240></video><script>\n"
                   "var failures = [], events = [], v = document.getElementById('v');\n"
                   "['loadedmetadata', 'loadeddata', 'canplay', 'playing', 'waiting', 'seeking', 'seeked', 'pause']"
                   ".forEach(function (e) { v.addEventListener(e, function () {"
                   " events.push(e + '@' + v.currentTime.toFixed(2) + '/' + v.readyState); }); });\n"
                   "function failed(e) { failures.push(String(e && (e.code || e.name || e.message) || e)); }\n" +
                   std::string(clip.start) + "\n</script></body></html>");
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    const bool played = WaitForVideoPast(2);
    const std::string state = RunScript(
        BoxView(),
        "var b = []; for (var i = 0; i < v.buffered.length; i++) b.push(v.buffered.start(i).toFixed(2) + '-' + v.buffered.end(i).toFixed(2));"
        "'time ' + v.currentTime.toFixed(2) + ', readyState ' + v.readyState + ', paused ' + v.paused + ', buffered [' + b.join(' ') +"
        "'], error ' + (v.error && v.error.code) + ', player failures [' + failures.join(' ') + '], events ' + events.join(' ')");
    // Skipped only for the engine's known stall, as it shows itself: the clip
    // buffered from the start, the player without a failure, the element at
    // HAVE_CURRENT_DATA for good with no canplay, not paused, time at 0.
    // Anything else is a failure like any other.
    const bool stallSeen =
        RunScript(BoxView(),
                  "(v.currentTime < 0.01 && v.readyState == 2 && !v.paused && v.buffered.length > 0 &&"
                  " v.buffered.start(0) < 0.1 && !v.error && failures.length == 0 &&"
                  " events.every(function (e) { return e.indexOf('canplay') != 0; })) ? 'yes' : 'no'") == "yes";
    if (!played && *clip.engineStall && stallSeen) GTEST_SKIP() << clip.engineStall << " (" << state << ")";
    EXPECT_TRUE(played) << state;
}

// The streamed clips start at 0 in every track (fragmented MP4 segments, no
// B-frames: ffmpeg's "ultrafast"): with a later start a player seeks over the
// gap while the first segments go in, and this engine's Media Source can
// leave such an early seek unfinished for good (see the README), the
// engine's fault rather than the player's.
INSTANTIATE_TEST_SUITE_P(
    Clips, Media,
    ::testing::Values(
        Clip{"H264AacMp4", "mp4", "160x120", "-c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart clip.mp4", "",
             "v.src = '/mp4/clip.mp4'; v.play().catch(failed);", ""},
        Clip{"Vp8VorbisWebm", "webm", "160x120", "-c:v libvpx -b:v 200k -c:a libvorbis clip.webm", "",
             "v.src = '/webm/clip.webm'; v.play().catch(failed);", ""},
        Clip{
            "HlsJs", "hls", "160x120",
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 15 -c:a aac -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_type fmp4 clip.m3u8",
            "hls.js/dist/hls.min.js",
            "var h = new Hls(); h.on(Hls.Events.ERROR, function (e, d) { if (d.fatal) failed(d.details); });"
            "h.loadSource('/hls/clip.m3u8'); h.attachMedia(v); v.play().catch(failed);",
            ""},
        Clip{"DashJs", "dash", "160x120",
             "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 15 -c:a aac -f dash -seg_duration 2 clip.mpd",
             "dashjs/dist/modern/umd/dash.all.min.js",
             "var p = dashjs.MediaPlayer().create(); p.on('error', function (e) { failed(e.error); });"
             "p.initialize(v, '/dash/clip.mpd', true);",
             ""},
        Clip{
            "VideoJsHls", "hls", "160x120",
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 15 -c:a aac -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_type fmp4 clip.m3u8",
            "video.js/dist/video.min.js",
            "var p = videojs(v); p.on('error', function () { failed(p.error()); });"
            "p.src({src: '/hls/clip.m3u8', type: 'application/x-mpegURL'}); p.play().catch(failed);",
            "the engine's Media Source playback stalls under video.js's own streaming engine"},
        // Wider than the 1024 x 768 screen: a player that takes the engine for a
        // set-top box keeps nothing wider than the screen and refuses the film.
        Clip{
            "ShakaDash", "dash", "1280x720",
            "-c:v libx264 -preset ultrafast -b:v 300k -pix_fmt yuv420p -g 15 -c:a aac -f dash -seg_duration 2 clip.mpd",
            "shaka-player/dist/shaka-player.compiled.js",
            "shaka.polyfill.installAll(); var p = new shaka.Player();"
            "p.addEventListener('error', function (e) { failed(e.detail); });"
            "p.attach(v).then(function () { return p.load('/dash/clip.mpd'); }).then(function () { return v.play(); }).catch(failed);",
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
