// The staff's checker on a content server that answers, but slowly: captions
// that come after the launcher has shown its window, so that their buttons
// show blank, and addresses that keep a user waiting after a click. Each is a
// finding of its own with the time it took, and the check waits for every
// answer rather than calling a slow one silent. The delays are the server's;
// the test waits for the check to end.
#include <gtest/gtest.h>
#include <glib.h>

#include <array>
#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/checker/checker_run.h"
#include "tests/checker/scripted_content.h"

namespace vantelo::test {
namespace {

using std::chrono::milliseconds;

// A check alone runs on a display of its own.
const std::vector<std::pair<std::string, std::optional<std::string>>> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                                                    {"WAYLAND_DISPLAY", std::nullopt}};

// How much later than the server's delay a time shown may be: the check's own
// work and a loaded machine's, never a second of its own.
constexpr double kSlack = 3.0;

// The seconds a message names right after `words` ("arrives 5.6 s"); -1 when none.
double SecondsAfter(const std::string& message, const std::string& words) {
    std::smatch match;
    if (!std::regex_search(message, match, std::regex(words + " ?([0-9]+\\.[0-9]) s"))) return -1;
    return g_ascii_strtod(match[1].str().c_str(), nullptr);
}

std::string Listed(const std::vector<ReportedFinding>& findings) {
    std::string text;
    for (const ReportedFinding& f : findings)
        text += f.file + ": " + f.severity + " " + f.kind + ": " + f.message + "\n";
    return text.empty() ? "no finding\n" : text;
}

struct SlowCaptionCase {
    const char* name;
    std::array<int, 5> delayMs;  // each caption's, 按钮1's first, from its request to its reply
    std::set<int> late;          // the buttons whose captions come after the window shows
};

void PrintTo(const SlowCaptionCase& c, std::ostream* os) { *os << c.name; }

class SlowCaptions : public ::testing::TestWithParam<SlowCaptionCase> {};

// The launcher asks for the captions one after another and shows its window
// 5 s after its start: a caption that comes later, after those before it took
// their time, leaves its button blank.
TEST_P(SlowCaptions, EachThatComesAfterTheWindowShowsIsAnErrorNamingItsButton) {
    const SlowCaptionCase& c = GetParam();
    std::map<std::string, ScriptedContent::Answer> replies;
    for (int button = 1; button <= 5; ++button) {
        const std::string path = "/eyy/" + std::to_string(button) + ".txt";
        replies[path] = After(milliseconds(c.delayMs[button - 1]), FileAt(path));
    }
    ScriptedContent content({}, replies);
    const CheckRun run = RunChecker({"--json", content.Base()}, kNoDisplay);
    const std::vector<ReportedFinding> findings = JsonFindings(run.output);
    EXPECT_EQ(findings.size(), c.late.size()) << Listed(findings) << run.errors;
    int sinceMs = 0;  // the sum of the delays so far
    for (int button = 1; button <= 5; ++button) {
        sinceMs += c.delayMs[button - 1];
        const double since = sinceMs / 1000.0, own = c.delayMs[button - 1] / 1000.0;
        const std::string path = "/eyy/" + std::to_string(button) + ".txt";
        const std::string name = "按钮" + std::to_string(button);
        std::vector<ReportedFinding> slow;
        for (const ReportedFinding& f : findings)
            if (f.file == path && f.kind == "caption-slow") slow.push_back(f);
        if (!c.late.count(button)) {
            EXPECT_TRUE(slow.empty()) << name << "'s caption comes " << sinceMs
                                      << " ms after the first is asked for, in time, yet:\n"
                                      << Listed(slow);
            continue;
        }
        ASSERT_EQ(slow.size(), 1u) << name << "'s caption comes " << sinceMs
                                   << " ms after the first is asked for, after the window shows with " << name
                                   << " blank, yet the check says:\n"
                                   << Listed(findings) << run.errors;
        const ReportedFinding& f = slow.front();
        EXPECT_EQ(f.severity, "error") << f.message;
        EXPECT_NE(f.message.find("the launcher shows its window by 5 s, with " + name + " blank"), std::string::npos)
            << f.message;
        const double shown = SecondsAfter(f.message, "arrives");
        EXPECT_GE(shown, since) << f.message;
        EXPECT_LT(shown, since + kSlack) << f.message;
        if (button > 1) {
            const double ownShown = SecondsAfter(f.message, "\\(");
            EXPECT_GE(ownShown, own) << f.message;
            EXPECT_LT(ownShown, own + kSlack) << f.message;
            EXPECT_NE(f.message.find("after the first caption is asked for"), std::string::npos) << f.message;
        }
    }
    EXPECT_EQ(run.status, c.late.empty() ? 0 : 1) << run.output << run.errors;
}

// clang-format off
const SlowCaptionCase kSlowCaptions[] = {
    // 1.4, 2.8 and 4.2 s come in time; 5.6 and 7.0 s do not.
    {"EveryCaptionOnePointFourSeconds", {1400, 1400, 1400, 1400, 1400}, {4, 5}},
    // The three after a held caption are late too, however quickly each comes.
    {"TheSecondCaptionHeld", {0, 5500, 0, 0, 0}, {2, 3, 4, 5}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Delays, SlowCaptions, ::testing::ValuesIn(kSlowCaptions),
                         [](const ::testing::TestParamInfo<SlowCaptionCase>& info) {
                             return std::string(info.param.name);
                         });

ScriptedContent::Answer Status(const std::string& status) {
    return [status](int fd, ScriptedContent&) {
        const std::string page = "<p>page</p>";
        ScriptedServer::Send(fd, Reply(status, "Content-Length: " + std::to_string(page.size()) + "\r\n", page));
    };
}

// An address that answers after more than 5 s is still shown by the box: it
// is no silent address, but its users wait. A warning with its time, beside
// whatever its status says.
TEST(SlowAddresses, AnAnswerAfterFiveSecondsIsAWarningWithItsTime) {
    ScriptedContent content({{"/eyy/1wangzhi.txt", "@BASE@/slow"}, {"/eyy/2wangzhi.txt", "@BASE@/slow-500"}},
                            {{"/slow", After(milliseconds(5500), Status("200 OK"))},
                             {"/slow-500", After(milliseconds(5500), Status("500 Internal Server Error"))}});
    const CheckRun run = RunChecker({"--json", content.Base()}, kNoDisplay);
    const std::vector<ReportedFinding> findings = JsonFindings(run.output);
    EXPECT_EQ(findings.size(), 3u) << Listed(findings) << run.errors;
    for (const std::string address : {"/slow", "/slow-500"}) {
        const std::string path = address == "/slow" ? "/eyy/1wangzhi.txt" : "/eyy/2wangzhi.txt";
        std::vector<ReportedFinding> slow;
        for (const ReportedFinding& f : findings)
            if (f.file == path && f.kind == "address-slow") slow.push_back(f);
        ASSERT_EQ(slow.size(), 1u) << content.Base() + address
                                   << " answers after 5.5 s, and users wait that long after a click, yet the check "
                                      "says:\n"
                                   << Listed(findings) << run.errors;
        const ReportedFinding& f = slow.front();
        EXPECT_EQ(f.severity, "warning") << f.message;
        EXPECT_NE(f.message.find(content.Base() + address + " answers in "), std::string::npos) << f.message;
        EXPECT_NE(f.message.find(" s: users wait that long after a click"), std::string::npos) << f.message;
        const double shown = SecondsAfter(f.message, "answers in");
        EXPECT_GE(shown, 5.5) << f.message;
        EXPECT_LT(shown, 5.5 + kSlack) << f.message;
    }
    bool status500 = false;
    for (const ReportedFinding& f : findings)
        status500 = status500 || (f.file == "/eyy/2wangzhi.txt" && f.kind == "address-status" &&
                                  f.severity == "error" && f.message.find("answers 500") != std::string::npos);
    EXPECT_TRUE(status500) << "the slow 500 is not named as well:\n" << Listed(findings);
    EXPECT_EQ(run.status, 1) << run.output << run.errors;
}

}  // namespace
}  // namespace vantelo::test
