#pragma once
// MainWindow's controls by their roles: the names its description gives them,
// here once, and the controls of a loaded window found by them. The
// description, the handlers, the checker and the benchmarks all go through
// these; a name changed here changes for all of them.
#include <array>
#include <string>
#include <vector>

namespace vantelo {

class MainWindow;
struct Control;

inline constexpr const char* kBrowserBoxName = "超文本浏览框1";
inline constexpr std::array<const char*, 5> kLinkButtonNames = {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5"};
inline constexpr const char* kMoreResourcesButtonName = "按钮6";
inline constexpr const char* kEditionButtonName = "按钮7";
inline constexpr std::array<const char*, 2> kLabelNames = {"标签1", "标签2"};

// A loaded MainWindow's controls by role; nullptr where the window has none
// of that name.
struct MainWindowControls {
    Control* browserBox = nullptr;
    std::array<Control*, 5> linkButtons{};  // LinkButton 1 first
    Control* moreResourcesButton = nullptr;
    Control* editionButton = nullptr;
    std::array<Control*, 2> labels{};  // 标签1, 标签2

    // The names of the link buttons and, with `withBox`, the box, that the
    // window lacks.
    std::vector<std::string> MissingLinks(bool withBox) const;
};

MainWindowControls ControlsOf(const MainWindow& window);
// Those of the window the shell has loaded; all nullptr without one.
MainWindowControls LoadedControls();

}  // namespace vantelo
