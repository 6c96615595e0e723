#include "checker/late_captions.h"

#include <chrono>
#include <string>

#include "app/main_window_controls.h"
#include "window/shell.h"

namespace vantelo {

Findings LateCaptionFindings(const ContentSet& set) {
    Findings out;
    if (!set.fromServer) return out;
    // Each caption is asked for once the one before it has come, so each
    // comes after all those before it have taken their time.
    std::chrono::milliseconds sinceFirst{0};
    for (const ReadFile& read : set.files) {
        if (read.file->kind != ContentFileKind::Caption) continue;
        sinceFirst += read.took;
        // A caption that never came is said to be missing already.
        if (read.failure != FetchFailure::None || sinceFirst <= kStartUpBudget) continue;
        const std::string when = read.file->button == 1
                                     ? "arrives " + SecondsText(sinceFirst) + " s after it is asked for"
                                     : "arrives " + SecondsText(sinceFirst) +
                                           " s after the first caption is asked for (" + SecondsText(read.took) +
                                           " s for this one)";
        out.push_back({read.file->path, Severity::Error, "caption-slow",
                       when + "; the launcher shows its window by " + std::to_string(kStartUpBudget.count()) +
                           " s, with " + kLinkButtonNames[read.file->button - 1] + " blank"});
    }
    return out;
}

}  // namespace vantelo
