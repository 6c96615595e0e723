#include "app/main_window_controls.h"

#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo {

std::vector<std::string> MainWindowControls::MissingLinks(bool withBox) const {
    std::vector<std::string> missing;
    if (withBox && !browserBox) missing.emplace_back(kBrowserBoxName);
    for (std::size_t i = 0; i < linkButtons.size(); ++i)
        if (!linkButtons[i]) missing.emplace_back(kLinkButtonNames[i]);
    return missing;
}

MainWindowControls ControlsOf(const MainWindow& window) {
    MainWindowControls controls;
    controls.browserBox = window.Find(kBrowserBoxName);
    for (std::size_t i = 0; i < kLinkButtonNames.size(); ++i)
        controls.linkButtons[i] = window.Find(kLinkButtonNames[i]);
    controls.moreResourcesButton = window.Find(kMoreResourcesButtonName);
    controls.editionButton = window.Find(kEditionButtonName);
    for (std::size_t i = 0; i < kLabelNames.size(); ++i) controls.labels[i] = window.Find(kLabelNames[i]);
    return controls;
}

MainWindowControls LoadedControls() {
    const MainWindow* window = CurrentWindow();
    return window ? ControlsOf(*window) : MainWindowControls{};
}

}  // namespace vantelo
