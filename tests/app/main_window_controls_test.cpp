// MainWindow's controls by role: each found under the name the description
// gives it, and a window that lacks one names it, which is what the checker
// stops on rather than measure no caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_controls.h"
#include "app/main_window_description.h"
#include "tests/support/desktop.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

struct RolesCase {
    const char* name;
    const char* dropped;  // the control left out of the description, or none
    const char* renamed;  // the control given another name, or none
    std::vector<std::string> missingWithBox;
    std::vector<std::string> missingWithoutBox;
};

void PrintTo(const RolesCase& c, std::ostream* os) { *os << c.name; }

class Roles : public ::testing::TestWithParam<RolesCase> {};

TEST_P(Roles, AreFoundByTheDescriptionsNamesAndAMissingOneIsNamed) {
    const RolesCase& c = GetParam();
    static std::vector<ControlRecord> records;
    for (ControlRecord record : MainWindowDescription().controls) {
        if (c.dropped && std::string(record.name) == c.dropped) continue;
        if (c.renamed && std::string(record.name) == c.renamed) record.name = "另一个按钮";
        record.onClick = nullptr;
        records.push_back(record);
    }
    static WindowDescription description;
    description.window = MainWindowDescription().window;
    description.window.onCreated = nullptr;
    description.controls = records;
    StartDesktopAndShell();
    LoadWindow(description);
    ASSERT_TRUE(CurrentWindow() && CurrentWindow()->window());

    const MainWindowControls controls = ControlsOf(*CurrentWindow());
    EXPECT_EQ(controls.MissingLinks(true), c.missingWithBox);
    EXPECT_EQ(controls.MissingLinks(false), c.missingWithoutBox);
    // Every role that is there is the control of its name, by kind.
    if (controls.browserBox) {
        EXPECT_EQ(controls.browserBox->record->kind, ControlKind::HtmlViewer);
    }
    for (std::size_t i = 0; i < controls.linkButtons.size(); ++i) {
        if (Control* button = controls.linkButtons[i]) {
            EXPECT_STREQ(button->record->name, kLinkButtonNames[i]);
        }
    }
    ASSERT_NE(controls.moreResourcesButton, nullptr);
    EXPECT_STREQ(controls.moreResourcesButton->record->text, "查看更多资源");
    ASSERT_NE(controls.editionButton, nullptr);
    EXPECT_STREQ(controls.editionButton->record->text, "Pemrik专版");
    for (Control* label : controls.labels) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->record->kind, ControlKind::Label);
    }
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Roles,
                         ::testing::Values(RolesCase{"TheLaunchersOwn", nullptr, nullptr, {}, {}},
                                           RolesCase{"WithoutTheBox", "超文本浏览框1", nullptr, {"超文本浏览框1"}, {}},
                                           RolesCase{"ALinkButtonRenamed", nullptr, "按钮3", {"按钮3"}, {"按钮3"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
