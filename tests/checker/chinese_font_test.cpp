// The checker on a machine with no font for Chinese text: it measures and
// draws nothing (every caption would come out cut off, drawn as boxes), and
// says which Debian package gives a font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/checker/checker_run.h"
#include "tests/support/content_server.h"

namespace fs = std::filesystem;

namespace vantelo::test {
namespace {

// A font with Latin letters only: the desktop's font is there, Chinese text has none.
constexpr const char* kLatinFonts = "/usr/share/fonts/truetype/dejavu";

struct Case {
    const char* name;
    bool preview;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WithoutChineseFont : public ::testing::TestWithParam<Case> {
protected:
    WithoutChineseFont() : dir_(fs::temp_directory_path() / ("vantelo-fonts-" + std::to_string(getpid()))) {
        fs::create_directories(dir_ / "cache");
        // fontconfig reads this file alone: no font folder of the machine's, a cache of the test's own.
        std::ofstream(dir_ / "fonts.conf") << "<?xml version=\"1.0\"?>\n"
                                              "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                              "<fontconfig>\n"
                                              "  <dir>"
                                           << kLatinFonts
                                           << "</dir>\n"
                                              "  <cachedir>"
                                           << (dir_ / "cache").string()
                                           << "</cachedir>\n"
                                              "</fontconfig>\n";
    }
    ~WithoutChineseFont() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(WithoutChineseFont, TheCheckCannotBeMadeAndTheFontPackageIsNamed) {
    ASSERT_TRUE(fs::is_directory(kLatinFonts)) << "the Latin font this test leaves the checker is not installed";
    ContentServer server(80);
    for (const auto& [path, bytes] : ContentSetFiles("clean", server.Base())) server.Put(path, bytes);
    server.Start();
    const fs::path preview = dir_ / "preview.png";
    std::vector<std::string> args;
    if (GetParam().preview) args = {"--preview", preview.string()};
    args.push_back(server.Base());

    const CheckRun run = RunChecker(args, {{"DISPLAY", std::nullopt},
                                           {"WAYLAND_DISPLAY", std::nullopt},
                                           {"FONTCONFIG_FILE", (dir_ / "fonts.conf").string()}});

    EXPECT_EQ(run.status, 2) << run.output << run.errors;
    EXPECT_EQ(run.output, "") << "a report of captions measured at a font that draws boxes";
    EXPECT_EQ(run.errors.rfind("vantelo-check: no font here draws Chinese text", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("\"apt-get install fonts-noto-cjk\"\n"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_FALSE(fs::exists(preview)) << "a preview of boxes was drawn";
}

const Case kCases[] = {{"Check", false}, {"Preview", true}};

INSTANTIATE_TEST_SUITE_P(Runs, WithoutChineseFont, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
