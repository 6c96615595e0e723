// The staff's checker on content sets with one fault each: the fault is found
// in its file, nothing else is, and the exit status says so. Run as the staff
// run it, against a real nginx, with a display of its own.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/checker/checker_run.h"
#include "tests/support/content_server.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace vantelo::test {
namespace {

// Replies nginx makes for the sets' addresses.
constexpr const char* kServerReplies = "location = /answers-500 { return 500; }\n"
                                       "location = /moved { return 302 /pages/1.html; }\n";

struct Expected {
    const char* file;
    const char* severity;  // "error" or "warning"
    const char* words;     // in the message
};

struct SetCase {
    const char* set;
    std::vector<Expected> findings;  // all of them, in any order
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.set; }

struct Line {
    std::string file, severity, message;
};

std::vector<Line> FindingsOf(const std::string& output) {
    std::vector<Line> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '/') continue;
        const std::size_t first = line.find(": ");
        const std::size_t second = line.find(": ", first + 2);
        if (first == std::string::npos || second == std::string::npos) continue;
        lines.push_back({line.substr(0, first), line.substr(first + 2, second - first - 2), line.substr(second + 2)});
    }
    return lines;
}

void ExpectFindings(const CheckRun& run, const std::vector<Expected>& expected) {
    const std::vector<Line> found = FindingsOf(run.output);
    EXPECT_EQ(found.size(), expected.size()) << run.output << run.errors;
    for (const Expected& e : expected) {
        bool seen = false;
        for (const Line& l : found)
            seen = seen ||
                   (l.file == e.file && l.severity == e.severity && l.message.find(e.words) != std::string::npos);
        EXPECT_TRUE(seen) << e.file << ": " << e.severity << ": …" << e.words << "… in\n" << run.output << run.errors;
    }
    bool errors = false;
    for (const Expected& e : expected) errors = errors || std::string(e.severity) == "error";
    EXPECT_EQ(run.status, errors ? 1 : 0) << run.output << run.errors;
}

// A check alone shows nothing on the desktop there is: it runs on a display of its own.
const std::vector<std::pair<std::string, std::optional<std::string>>> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                                                    {"WAYLAND_DISPLAY", std::nullopt}};

void Serve(ContentServer& server, const std::string& set) {
    for (const auto& [path, bytes] : ContentSetFiles(set, server.Base())) server.Put(path, bytes);
}

class ContentSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(ContentSets, EachFaultIsFoundInItsFileAndNothingElse) {
    ContentServer server(80, kServerReplies);
    Serve(server, GetParam().set);
    server.Start();
    const CheckRun run = RunChecker({server.Base()}, kNoDisplay);
    ExpectFindings(run, GetParam().findings);
}

// The messages as the staff read them, whole where the set is about the text.
const SetCase kSets[] = {
    {"clean", {}},
    {"access-key",
     {{"/eyy/3.txt", "warning",
       "the ampersand is not shown and makes Alt+V click 按钮3; write && for an ampersand; 按钮3 shows \"电视剧(V)\""}}},
    {"utf8-bom", {{"/eyy/1.txt", "error", "UTF-8 byte-order mark"}}},
    {"utf16-bom", {{"/eyy/2.txt", "error", "UTF-16 byte-order mark"}}},
    {"utf8-caption", {{"/eyy/3.txt", "error", "saved as UTF-8? \"电视剧\" shows as \"鐢佃"}}},
    // UTF-8 whose bytes are GBK too: every byte decodes, to other characters.
    {"utf8-caption-also-gbk",
     {{"/eyy/1.txt", "error", "saved as UTF-8? \"电影\" shows as \"鐢靛奖\": save it as GBK (code page 936)"}}},
    {"utf8-lines-also-gbk",
     {{"/eyy/4.txt", "error",
       "saved as UTF-8? \"综艺\" CR LF \"动漫\" shows as \"缁艰壓\" CR LF \"鍔ㄦ极\": save it as GBK (code page 936)"}}},
    // And GBK whose bytes are UTF-8 too (图片 reads "ͼƬ"): GBK is meant.
    {"gbk-words-valid-as-utf8", {}},
    {"utf8-emoji-in-gbk",
     {{"/eyy/1.txt", "error",
       "\"🎬\" at offset 4 is UTF-8 in a GBK (code page 936) file: write it in GBK, or leave it out where GBK has no "
       "such character; 按钮1 shows \"今晚馃幀\""}}},
    // Every bad place, and the text after each still shown.
    {"invalid-byte",
     {{"/eyy/4.txt", "error",
       "not code page 936 (GBK): 0xFF at offset 4 shows as \"\xEF\xBF\xBD\"; 0xFF at offset 9 shows as "
       "\"\xEF\xBF\xBD\"; 按钮4 shows \"综艺\xEF\xBF\xBD动漫\xEF\xBF\xBD\""}}},
    // A user-defined code: both its bytes make the one U+FFFD.
    {"user-defined-code",
     {{"/eyy/4.txt", "error",
       "not code page 936 (GBK): 0xAA 0xA1 at offset 4 shows as \"\xEF\xBF\xBD\"; 按钮4 shows "
       "\"综艺\xEF\xBF\xBD动漫\""}}},
    {"gb18030-four-byte-code",
     {{"/eyy/2.txt", "error",
       "not code page 936 (GBK): 0x81 0x36 0xA6 0x31 at offset 4, a GB18030 four-byte code, shows as "
       "\"\xEF\xBF\xBD"
       "6\xEF\xBF\xBD"
       "1\"; 按钮2 shows \"电影\xEF\xBF\xBD"
       "6\xEF\xBF\xBD"
       "1剧集\""}}},
    {"zero-byte", {{"/eyy/1.txt", "error", "zero byte at offset 4"}}},
    {"not-found",
     {{"/eyy/5.txt", "error",
       "the server answered 404, a web page, and 按钮5 stays blank (no button shows a web page)"}}},
    // A captive portal's page, or one published by mistake.
    {"web-page-caption",
     {{"/eyy/1.txt", "error", "a web page, not a caption: 按钮1 stays blank (no button shows a web page)"}}},
    {"web-page-address",
     {{"/eyy/3wangzhi.txt", "error",
       "a web page, not an address: 按钮3 shows a page saying its address could not be had"}}},
    {"empty-caption", {{"/eyy/1.txt", "error", "empty: 按钮1 is blank"}}},
    {"full-width-spaces",
     {{"/eyy/3.txt", "error", "holds only U+3000 IDEOGRAPHIC SPACE ×2, which shows nothing: 按钮3 is blank"}}},
    {"empty-address", {{"/eyy/2wangzhi.txt", "error", "empty: 按钮2"}}},
    {"javascript-address", {{"/eyy/1wangzhi.txt", "error", "is a javascript: address"}}},
    {"file-address", {{"/eyy/2wangzhi.txt", "error", "is a file: address"}}},
    {"no-scheme-address", {{"/eyy/3wangzhi.txt", "error", "has no http:// or https://"}}},
    {"refusing-address", {{"/eyy/4wangzhi.txt", "error", "http://127.0.0.1:1/ does not answer: its host refuses"}}},
    {"address-answers-500", {{"/eyy/5wangzhi.txt", "error", "answers 500"}}},
    {"address-not-found", {{"/eyy/1wangzhi.txt", "error", "answers 404"}}},
    {"redirected-address", {}},
    {"blanks-around-address", {{"/eyy/2wangzhi.txt", "warning", "blanks or a line break around the address"}}},
    {"blanks-before-more", {{"/wangzhi.txt", "error", "has blanks before http: 查看更多资源 does nothing"}}},
    {"three-lines",
     {{"/eyy/2.txt", "error", "does not fit 按钮2 (80 × 32 pixels): line 3 of 3, \"第三行\", is cut off"}}},
    // A line end after the last line makes an empty line, which loses nothing.
    {"line-end-at-the-end", {}},
    {"too-wide", {{"/eyy/5.txt", "error", "does not fit 按钮5 (95 × 32 pixels): line 3 of 3"}}},
    // A warning of its own does not spare a caption the check of its fit.
    {"three-lines-access-key",
     {{"/eyy/2.txt", "warning",
       "the ampersand is not shown and makes Alt+G click 按钮2; write && for an ampersand; 按钮2 shows \"Go\" CR LF "
       "\"第二行\" CR LF \"第三行\""},
      {"/eyy/2.txt", "error", "does not fit 按钮2 (80 × 32 pixels): line 3 of 3, \"第三行\", is cut off"}}},
};

INSTANTIATE_TEST_SUITE_P(Faults, ContentSets, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase>& info) {
                             std::string name = info.param.set;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(SampleContent, PassesWithItsAccessKeyWarnedOf) {
    ContentServer server(80);
    for (const auto& [path, bytes] : SampleContentFiles(server.Base())) server.Put(path, bytes);
    server.Start();
    ExpectFindings(RunChecker({server.Base()}, kNoDisplay), {{"/eyy/3.txt", "warning", "makes Alt+V click 按钮3"}});
}

// The same sets laid out in a folder, as they will be published.
class Folder : public ::testing::Test {
protected:
    fs::path Write(const std::string& set, const std::string& base) {
        const fs::path dir = fs::temp_directory_path() / ("vantelo-set-" + std::to_string(getpid()) + "-" + set);
        fs::remove_all(dir);
        for (const auto& [path, bytes] : ContentSetFiles(set, base)) {
            fs::create_directories((dir / path.substr(1)).parent_path());
            std::ofstream(dir / path.substr(1), std::ios::binary) << bytes;
        }
        written_.push_back(dir);
        return dir;
    }
    ~Folder() override {
        for (const fs::path& dir : written_) fs::remove_all(dir);
    }
    std::vector<fs::path> written_;
};

TEST_F(Folder, ACleanFolderPassesAndAMissingFileIsNamed) {
    ContentServer server(80, kServerReplies);  // the addresses in the files lead there
    server.PutSampleContent();
    server.Start();
    ExpectFindings(RunChecker({Write("clean", server.Base()).string()}, kNoDisplay), {});
    ExpectFindings(RunChecker({Write("not-found", server.Base()).string()}, kNoDisplay),
                   {{"/eyy/5.txt", "error", "missing: the server will answer 404"}});
    // A folder named relative to where the checker starts.
    const fs::path utf8 = Write("utf8-caption", server.Base());
    fs::current_path(utf8.parent_path());
    ExpectFindings(RunChecker({utf8.filename().string()}, kNoDisplay), {{"/eyy/3.txt", "error", "saved as UTF-8?"}});
}

TEST(CheckerOutput, JsonListsEveryFileWithItsTextAndFindings) {
    ContentServer server(80, kServerReplies);
    Serve(server, "utf8-caption");
    server.Put("/eyy/1.txt", "\xB5\xE7\x1B[2J\xD3\xB0");  // 电, an escape sequence, 影
    server.Start();
    const CheckRun run = RunChecker({"--json", server.Base()}, kNoDisplay);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.output.find("\"base\": \"" + server.Base() + "\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"errors\": 1,"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"warnings\": 0,"), std::string::npos) << run.output;
    // The text as the launcher reads it, whole, with nothing a terminal acts on.
    EXPECT_NE(
        run.output.find("{\"file\": \"/eyy/1.txt\", \"found\": true, \"text\": \"电\\u001b[2J影\", \"findings\": []}"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("{\"file\": \"/eyy/3.txt\", \"found\": true, \"text\": \"鐢佃"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\"findings\": [\n      {\"severity\": \"error\", \"kind\": \"saved-as-utf8\", "
                              "\"message\": \"saved as UTF-8? \\\"电视剧\\\""),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("{\"file\": \"/wangzhi.txt\", \"found\": true, \"text\": \"" + server.Base() +
                              "/pages/more.html\", \"findings\": []}"),
              std::string::npos)
        << run.output;
}

TEST(CheckerOutput, JsonSaysWhyABaseCannotBeChecked) {
    const CheckRun run = RunChecker({"--json", "/nonexistent/content"}, kNoDisplay);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output,
              "{\n  \"base\": \"/nonexistent/content\",\n  \"error\": \"/nonexistent/content is not a folder\"\n}\n");
    EXPECT_EQ(run.errors, "vantelo-check: /nonexistent/content is not a folder\n");
}

TEST(CheckerOutput, HelpIsAnAnswerNotAnError) {
    const CheckRun run = RunChecker({"--help"}, kNoDisplay);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("usage: vantelo-check ", 0), 0u) << run.output;
    EXPECT_EQ(run.errors, "");
}

// Staff who cannot reach the addresses from their desk: the address files are
// still judged, but none of their addresses is asked for, and one that would
// not answer is no error.
TEST(NoProbe, TheAddressFilesAreJudgedButNoAddressIsAskedFor) {
    const SetCase sets[] = {
        {"refusing-address", {}},  // the other four lead to this server's pages
        {"javascript-address", {{"/eyy/1wangzhi.txt", "error", "is a javascript: address"}}},
    };
    for (const SetCase& set : sets) {
        SCOPED_TRACE(set.set);
        ContentServer server(80, kServerReplies);
        Serve(server, set.set);
        server.Start();
        ExpectFindings(RunChecker({"--no-probe", server.Base()}, kNoDisplay), set.findings);
        for (const std::string& request : server.Requests())
            EXPECT_EQ(request.find(" /pages/"), std::string::npos) << "with --no-probe, still asked for " << request;
    }
}

// The test's own name for the loopback address: a hosts file bound over
// /etc/hosts in the test's own mount namespace (tests/support/in-private-network),
// and taken off again. Never in the machine's own namespace.
class LoopbackName {
public:
    explicit LoopbackName(const std::string& name) {
        if (!InTestsOwnNamespace()) {
            ADD_FAILURE() << "not in a mount namespace of the test's own: /etc/hosts is left as it is";
            return;
        }
        file_ = fs::temp_directory_path() / ("vantelo-hosts-" + std::to_string(getpid()));
        std::ofstream(file_) << ReadWholeFile("/etc/hosts") << "\n127.0.0.1 " << name << "\n";
        bound_ = mount(file_.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
        EXPECT_TRUE(bound_) << "/etc/hosts: " << std::strerror(errno);
    }
    ~LoopbackName() {
        if (bound_) umount2("/etc/hosts", 0);
        if (!file_.empty()) fs::remove(file_);
    }
    LoopbackName(const LoopbackName&) = delete;
    LoopbackName& operator=(const LoopbackName&) = delete;

private:
    // The namespace in-private-network makes has its own /tmp, a tmpfs named test-tmp.
    static bool InTestsOwnNamespace() {
        std::istringstream mounts(ReadWholeFile("/proc/self/mountinfo"));
        for (std::string line; std::getline(mounts, line);)
            if (line.find(" /tmp ") != std::string::npos && line.find(" - tmpfs test-tmp ") != std::string::npos)
                return true;
        return false;
    }
    fs::path file_;
    bool bound_ = false;
};

// An address whose host is written in Chinese goes out as the engine sends it,
// in its ASCII form: the test's resolver knows that form alone. Its port, path
// and query go as they are, and the findings name it as its file holds it.
TEST(IdnAddress, IsAskedForInItsAsciiFormAndNamedAsItsFileHoldsIt) {
    const LoopbackName name("xn--p3t555g.xn--0zwm56d");  // 影视.测试
    ContentServer server(80, kServerReplies);
    Serve(server, "idn-address");
    server.Start();
    // 1wangzhi.txt: http://影视.测试:80/pages/1.html?from=idn, this server's page.
    ExpectFindings(RunChecker({server.Base()}, kNoDisplay),
                   {{"/eyy/2wangzhi.txt", "error",
                     "http://影视.测试:1/pages/2.html does not answer: its host refuses the connection"}});
    EXPECT_EQ(server.Count("GET /pages/1.html?from=idn "), 1) << "the page of 影视.测试 was not asked for";
}

struct UnreadableCase {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class Unreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(Unreadable, ExitsWithTwoAndSaysWhy) {
    const CheckRun run = RunChecker(GetParam().args, kNoDisplay);
    EXPECT_EQ(run.status, 2) << run.output << run.errors;
    EXPECT_NE(run.errors.find(GetParam().says), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
}

const UnreadableCase kUnreadable[] = {
    {"NoFolderThere", {"/nonexistent/content"}, "is not a folder"},
    {"ServerRefuses", {"http://127.0.0.1:9"}, "no file could be fetched"},
    {"NoWebAddress", {"ftp://127.0.0.1/content"}, "neither an http or https address nor a folder"},
    {"NoBase", {}, "usage: vantelo-check"},
    {"TwoBases", {"a", "b"}, "usage: vantelo-check"},
    {"TextScaleOutOfRange", {"--text-scale", "0.5", "/tmp"}, "usage: vantelo-check"},
};

INSTANTIATE_TEST_SUITE_P(Bases, Unreadable, ::testing::ValuesIn(kUnreadable),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vantelo::test
