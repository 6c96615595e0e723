#include "app/startup_captions.h"

#include <glib.h>

#include <string>
#include <vector>

#include "app/label_relations.h"
#include "app/main_window_controls.h"
#include "app/window_fetch.h"
#include "base/fetch_in_progress.h"
#include "base/startup_trace.h"
#include "platform/network_monitor.h"
#include "remote/bytes_to_text.h"
#include "remote/content_addresses.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/shell.h"

namespace vantelo {
namespace {

#ifdef VANTELO_STARTUP_TRACE
const char* const kFetched[] = {"caption-1", "caption-2", "caption-3", "caption-4", "caption-5"};
#endif

// The captions the network kept away, for the rest of the run.
struct MissingCaptions {
    std::vector<int> buttons;  // whose caption failed for the network, in stored order
    bool askAgainPending = false;
    bool watchingNetwork = false;  // the network monitor is told to ask again
};

MissingCaptions& Missing() {
    static MissingCaptions missing;
    return missing;
}

// Fetches the captions of `buttons` (1 to 5, in order) and writes each into
// its button: all of them at start, empty for a failure as ever; later only
// those that came. Those that failed for the network are left missing. A
// caption over its limit is no caption: it is taken as one that failed (but
// not for the network, so it is not asked for again).
void FetchCaptions(const std::vector<int>& buttons, std::optional<std::chrono::steady_clock::time_point> cutAt,
                   bool writeFailures) {
    std::vector<std::string> addresses;
    for (int n : buttons) addresses.push_back(CaptionFileAddress(n));
    std::vector<FetchResult> results = FetchFiles(std::move(addresses), kCaptionLimit, cutAt);
    std::vector<int> missing;
    const MainWindowControls controls = LoadedControls();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // A web page where the caption should be (a captive portal's, an
        // error page) is the network keeping the caption away; it is written
        // on no button.
        const bool webPage = CameAsWebPage(results[i]);
        const bool failed = FailedForTheNetwork(results[i].failure) || webPage;
        if (failed) missing.push_back(buttons[i]);
        Text text = webPage ? Text() : BytesToText(results[i].body);  // empty for one too large
        results[i].body.Release();
        const bool came = !failed && !results[i].tooLarge;
        if (Control* button = controls.linkButtons[buttons[i] - 1]; button && (writeFailures || came))
            WriteCaption(*button, text);
        text.Release();
#ifdef VANTELO_STARTUP_TRACE
        VANTELO_TRACE(kFetched[buttons[i] - 1]);
#endif
    }
    Missing().buttons = std::move(missing);
}

// Once per event that may have brought the network back; never while
// another fetch runs, and never from inside the engine's own signal.
void AskAgainForMissingCaptions() {
    MissingCaptions& missing = Missing();
    if (missing.buttons.empty() || missing.askAgainPending) return;
    missing.askAgainPending = true;
    g_idle_add(
        [](gpointer) {
            WhenNoFetch([] {
                Missing().askAgainPending = false;
                const std::vector<int> buttons = Missing().buttons;
                if (!buttons.empty()) FetchCaptions(buttons, std::nullopt, false);
            });
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

bool IsHomePage(const std::string& address) {
    const std::string home = ContentBaseAddress();
    return address == home || address == home + "/";
}

}  // namespace

void OnMainWindowCreated() {
    TieLabelsToTheLinkButtons(LoadedControls());
    FetchCaptions({1, 2, 3, 4, 5}, StartUpFetchesEndBy(), true);
    // Captions the network kept away are asked for again when the home page
    // loads and when the network comes back.
    if (Control* box = LoadedControls().browserBox; box && box->browser)
        box->browser->WhenLoaded([](const std::string& address) {
            if (IsHomePage(address)) AskAgainForMissingCaptions();
        });
    if (!Missing().watchingNetwork) {
        Missing().watchingNetwork = true;
        WhenNetworkAvailable(AskAgainForMissingCaptions);
    }
}

}  // namespace vantelo
