// The staff's checker against a content server that means harm: files that
// come slowly, a body that never ends, redirects that go round or nowhere, and
// text meant for the terminal. Each ends in a finding the staff can read,
// printed as they read it, and the check stays as small and as short as the
// launcher's own fetches.
#include <gtest/gtest.h>
#include <jsc/jsc.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/checker/checker_run.h"
#include "tests/checker/scripted_content.h"

namespace vantelo::test {
namespace {

// A check alone runs on a display of its own.
const std::vector<std::pair<std::string, std::optional<std::string>>> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                                                    {"WAYLAND_DISPLAY", std::nullopt}};

constexpr std::size_t kEndlessGuard = std::size_t{64} << 20;  // more than any check reads
std::atomic<std::size_t> endlessSent = 0;

// 200 and then bytes for as long as the checker reads them.
void Endless(int fd, ScriptedContent&) {
    ScriptedServer::Send(fd, "HTTP/1.0 200 OK\r\n\r\n");
    const std::string chunk(64 << 10, 'a');
    while (endlessSent < kEndlessGuard) {
        const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        endlessSent += static_cast<std::size_t>(n);
    }
}

ScriptedContent::Answer Redirect(const std::string& headers) {
    return [headers](int fd, ScriptedContent&) { ScriptedServer::Send(fd, Reply("302 Found", headers, "")); };
}

struct HostileCase {
    const char* name;
    std::map<std::string, std::string> files;                // over the clean set's
    std::map<std::string, ScriptedContent::Answer> replies;  // by path
    bool late;                                               // every content file 6 s after its request
    std::vector<std::string> lines;                          // the whole text output, "@BASE@" the server's address
    int status;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::string WithBase(std::string text, const std::string& base) {
    for (std::size_t at; (at = text.find("@BASE@")) != std::string::npos;) text.replace(at, 6, base);
    return text;
}

std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The times a line names ("6.1 s") as "@S@ s": they are the machine's.
std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
    const std::regex time("\\b[0-9]+\\.[0-9] s\\b");
    for (std::string& line : lines) line = std::regex_replace(line, time, "@S@ s");
    return lines;
}

class HostileServer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileServer, EndsInAFindingAsTheStaffReadIt) {
    const HostileCase& c = GetParam();
    std::map<std::string, ScriptedContent::Answer> replies = c.replies;
    for (const char* path :
         {"/eyy/1.txt", "/eyy/2.txt", "/eyy/3.txt", "/eyy/4.txt", "/eyy/5.txt", "/eyy/1wangzhi.txt",
          "/eyy/2wangzhi.txt", "/eyy/3wangzhi.txt", "/eyy/4wangzhi.txt", "/eyy/5wangzhi.txt", "/wangzhi.txt"}) {
        if (!c.late) break;
        // The launcher, fetching one file a click, takes each of them.
        replies[path] = After(std::chrono::seconds(6), FileAt(path));
    }
    ScriptedContent content(c.files, replies);
    const CheckRun run = RunChecker({content.Base()}, kNoDisplay);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(WithBase(line, content.Base()));
    EXPECT_EQ(WithoutTimes(Lines(run.output)), expected) << run.errors;
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    // Nothing the server sent reaches the terminal as it is.
    const std::string printed = run.output + run.errors;
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [](char byte) { return byte != '\n' && static_cast<unsigned char>(byte) < 0x20; }),
              0)
        << "a raw control character in\n"
        << run.output;
    EXPECT_LT(endlessSent.load(), std::size_t{16} << 20) << "the checker read on";
}

// clang-format off
const HostileCase kHostile[] = {
    // Every file comes, however late; the captions come after the window shows, with their buttons blank.
    {"SixSecondsAFile", {}, {}, true,
     {"/eyy/1.txt: error: arrives @S@ s after it is asked for; the launcher shows its window by 5 s, with 按钮1 blank",
      "/eyy/2.txt: error: arrives @S@ s after the first caption is asked for (@S@ s for this one); the launcher shows "
      "its window by 5 s, with 按钮2 blank",
      "/eyy/3.txt: error: arrives @S@ s after the first caption is asked for (@S@ s for this one); the launcher shows "
      "its window by 5 s, with 按钮3 blank",
      "/eyy/4.txt: error: arrives @S@ s after the first caption is asked for (@S@ s for this one); the launcher shows "
      "its window by 5 s, with 按钮4 blank",
      "/eyy/5.txt: error: arrives @S@ s after the first caption is asked for (@S@ s for this one); the launcher shows "
      "its window by 5 s, with 按钮5 blank",
      "@BASE@: 5 errors, 0 warnings"}, 1},
    {"EndlessCaption", {}, {{"/eyy/2.txt", Endless}}, false,
     {"/eyy/2.txt: error: larger than 4 KiB: no caption is that long (the check read no further)",
      "@BASE@: 1 error, 0 warnings"}, 1},
    {"EndlessAddressFile", {}, {{"/eyy/4wangzhi.txt", Endless}}, false,
     {"/eyy/4wangzhi.txt: error: larger than 2 MiB: no address is that long (the check read no further)",
      "@BASE@: 1 error, 0 warnings"}, 1},
    {"RedirectLoop", {{"/eyy/1wangzhi.txt", "@BASE@/loop"}}, {{"/loop", Redirect("Location: /loop\r\n")}}, false,
     {"/eyy/1wangzhi.txt: error: @BASE@/loop redirects more than 20 times (a loop?): the box shows an error page",
      "@BASE@: 1 error, 0 warnings"}, 1},
    {"RedirectToAFile", {{"/eyy/2wangzhi.txt", "@BASE@/moved"}},
     {{"/moved", Redirect("Location: file:///etc/passwd\r\n")}}, false,
     {"/eyy/2wangzhi.txt: error: @BASE@/moved redirects to file:///etc/passwd, not an http or https address: "
      "the box does not go there",
      "@BASE@: 1 error, 0 warnings"}, 1},
    {"RedirectWithoutLocation", {{"/eyy/3wangzhi.txt", "@BASE@/nowhere"}},
     {{"/nowhere", Redirect("Content-Length: 0\r\n")}}, false,
     {"/eyy/3wangzhi.txt: error: @BASE@/nowhere answers 302 without a Location to go to: the box shows a blank page",
      "@BASE@: 1 error, 0 warnings"}, 1},
    // What a file says and where a server redirects both reach the terminal escaped.
    {"EscapeSequences",
     {{"/wangzhi.txt", "\x1b[20A\x1b[J0 errors, 0 warnings"}, {"/eyy/5wangzhi.txt", "@BASE@/moved"}},
     {{"/moved", Redirect("Location: javascript:\x1b[2J\x9b\xff\r\n")}}, false,
     {"/eyy/5wangzhi.txt: error: @BASE@/moved redirects to javascript:\\x1b[2J\\x9b\\xff, not an http or https "
      "address: the box does not go there",
      "/wangzhi.txt: error: \"\\x1b[20A\\x1b[J0 errors, 0 warnings\" has no http:// or https:// at its start: "
      "查看更多资源 does nothing",
      "@BASE@: 2 errors, 0 warnings"}, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Replies, HostileServer, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

// The JSON of a file meant for the terminal: valid, its text and message escaped.
TEST(HostileServerJson, EscapeSequencesStayValidJson) {
    ScriptedContent content({{"/wangzhi.txt", "\x1b[2Jnot-an-address"}}, {});
    const CheckRun run = RunChecker({"--json", content.Base()}, kNoDisplay);
    EXPECT_EQ(run.status, 1) << run.output << run.errors;
    JSCContext* context = jsc_context_new();
    JSCValue* report = jsc_value_new_from_json(context, run.output.c_str());
    ASSERT_TRUE(report && jsc_value_is_object(report) && !jsc_context_get_exception(context)) << run.output;
    g_object_unref(report);
    g_object_unref(context);
    // The file's text whole, as JSON's own escape; the message as the terminal shows it.
    EXPECT_NE(run.output.find(R"("file": "/wangzhi.txt", "found": true, "text": "\u001b[2Jnot-an-address")"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(R"({"severity": "error", "kind": "not-a-web-address", )"
                              R"("message": "\"\\x1b[2Jnot-an-address\" has no http://)"),
              std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace vantelo::test
