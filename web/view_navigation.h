#pragma once
// Where a view is and where it is going, in one place: the address the user
// asked for, the loads the engine has started and shown, the launcher's own
// page on its way in (an error page), the retry of an address a click could
// not have, and the recovery of a page whose process ended. One per view, the
// box's and those of the windows its pages open, made when the view is wired
// and gone with it; it alone listens to the view's load, failure, policy and
// process signals, so what happens on each depends on nothing but this file.
//
// What a view does when its page cannot be shown: a navigation that failed or a
// site whose certificate is not valid gets the launcher's error page (never a
// way past the certificate); a page whose process ended unexpectedly is loaded
// again, and if it ends again soon, the error page takes its place. Once that
// page is asked for, further ends leave the view alone until the user asks for
// a page: every new process may end as well, and each one started is another
// to end. The text of those pages is web/error_page.h's.
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "web/crash_allowance.h"
#include "web/workarounds/cut_off_secure_start.h"

namespace vantelo {

// How long a page may take to answer, or to give way to the page the user
// asked for, before its process is ended.
inline constexpr std::chrono::milliseconds kPageAnswerTime{1500};

class ViewNavigation {
public:
    // Made for `view` and connected to its signals; it lives and dies with the view.
    static ViewNavigation& Attach(WebKitWebView* view);
    // The one made for `view`; nullptr for a view never wired.
    static ViewNavigation* Of(WebKitWebView* view);
    ViewNavigation(const ViewNavigation&) = delete;
    ViewNavigation& operator=(const ViewNavigation&) = delete;

    // Stores a copy of the address and starts a navigation to it at once (the
    // BrowserBox's address write); the text goes to the engine as it is (an
    // empty one included). Only web addresses (http, https) are loaded: an
    // address with any other scheme gets the error page that says so, and
    // nothing of it loads or runs. A page that does not answer within
    // kPageAnswerTime, nor gives way, has its process ended and the navigation
    // made again in a fresh one.
    void Navigate(const std::string& address);
    const std::string& address() const { return address_; }
    // The error page for an address that could not be had, in place of the
    // file `fileAddress`, with `reason`; its retry (a button unless
    // `offerRetry` is false), and a reload, run `retry` instead of loading
    // the file's address.
    void ShowUnfetchedAddress(const std::string& fileAddress, const std::string& reason, std::function<void()> retry,
                              bool offerRetry = true);
    // Called with its address after each page this view has loaded, the
    // launcher's own pages aside.
    void WhenLoaded(std::function<void(const std::string& address)> loaded) { loaded_ = std::move(loaded); }
    // The user asked for a page (back, forward, a reload), before the engine
    // is asked to load it: the end of its process is recovered again, and an
    // older load's failure that comes in before the engine starts this one
    // shows nothing. A navigation that reaches the engine's policy check while
    // the view waits counts as well; this covers one whose process ends before
    // it gets that far.
    void UserAskedForPage();

private:
    explicit ViewNavigation(WebKitWebView* view) : view_(view) {}

    // The launcher's own page, shown in place of `address`, whose history entry it takes.
    void ShowErrorPage(const std::string& address, const std::string& reason, bool retry = true);
    // The page for an address that is not loaded at all: it names the
    // address, offers no retry, and takes no address of it.
    void ShowRefusedAddress(const std::string& address);
    void LoadOwnPage(std::string html, const std::string& address);
    // The address of the launcher's page on its way into the view: asked for,
    // its load not ended yet; nullptr when there is none.
    const char* OwnPageOnItsWay() const { return ownPage_.empty() ? nullptr : ownPage_.c_str(); }
    void OwnPageLoadEnded();
    void ShowRefusedPortLater(const std::string& address);
    void WatchForAnAnswer(const std::string& address);

    void LoadChanged(WebKitLoadEvent event);
    bool LoadFailed(WebKitLoadEvent event, const std::string& address, const GError* error);
    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void ProcessEnded(WebKitWebProcessTerminationReason reason);
    void NetworkAvailable();

    WebKitWebView* view_;  // owns this

    // What the user asked for.
    std::string address_;           // the address written last
    bool askedNotStarted_ = false;  // a page asked for that the engine has not started yet
    bool waitingForUser_ = false;   // the error page for an ended process is asked for
    bool endedItsProcess_ = false;  // this view's page spun and the launcher ended its process
    std::string watched_;           // the navigation whose page is asked whether it answers
    std::function<void(const std::string&)> loaded_;

    // What the engine does.
    std::string started_;         // the address of the load started last, the launcher's own pages aside
    std::string committed_;       // the address of the page shown last
    unsigned commits_ = 0;        // pages shown so far
    bool loadFailed_ = false;     // the load under way failed
    bool loadIsOwnPage_ = false;  // the load under way is the launcher's own page
    CrashAllowance crashes_;
    CutOffSecureStart cutOff_;

    // The launcher's own page from the call to its load's end, and one asked
    // for meanwhile, which waits for that end.
    std::string ownPage_;
    bool ownPageStarted_ = false;                                     // its load has started: the next end is its own
    std::optional<std::pair<std::string, std::string>> nextOwnPage_;  // html, address

    // While the error page for a load the network failed shows: its address,
    // loaded again once when the desktop says the network is there.
    std::string reloadWhenOnline_;

    // While the page for an unfetched address shows: its file, and what its
    // retry runs; whether a retry already waits to run.
    std::string unfetchedFile_;
    std::function<void()> retry_;
    std::shared_ptr<bool> retryWaits_ = std::make_shared<bool>(false);
};

}  // namespace vantelo
