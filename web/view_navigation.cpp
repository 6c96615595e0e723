#include "web/view_navigation.h"

#include <utility>

#include "base/web_scheme.h"
#include "platform/desktop_language.h"
#include "platform/network_monitor.h"
#include "web/error_page.h"

namespace vantelo {
namespace {

constexpr const char* kNavigationKey = "vantelo-view-navigation";

// Not failures: a navigation that a newer one replaced, a load that the media
// engine took over, a response that became a download.
bool IsNoFailure(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
}

// A web address with a port of its own: one the engine may refuse.
bool HasOwnPort(const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
    const bool own = (scheme == "http" || scheme == "https") && g_uri_get_port(uri) != -1;
    g_uri_unref(uri);
    return own;
}

std::string UriOf(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

// Runs `action` from the main loop, once the engine's signal that asked for it
// has returned, while `view` is kept for it.
void Soon(WebKitWebView* view, std::function<void()> action) {
    struct Later {
        WebKitWebView* view;
        std::function<void()> action;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            static_cast<Later*>(data)->action();
            return G_SOURCE_REMOVE;
        },
        new Later{WEBKIT_WEB_VIEW(g_object_ref(view)), std::move(action)},
        [](gpointer data) {
            auto* later = static_cast<Later*>(data);
            g_object_unref(later->view);
            delete later;
        });
}

// One question to a page whether it answers, for one navigation: shared by the
// page's answer and the timer, and freed by the last of them.
struct AnswerWatch {
    GWeakRef view;
    std::string address;
    unsigned commitsAtStart = 0;
    bool answered = false;
    int holders = 2;  // the answer and the timer
};

void Release(AnswerWatch* watch) {
    if (--watch->holders > 0) return;
    g_weak_ref_clear(&watch->view);
    delete watch;
}

}  // namespace

ViewNavigation& ViewNavigation::Attach(WebKitWebView* view) {
    auto* self = new ViewNavigation(view);
    g_object_set_data_full(G_OBJECT(view), kNavigationKey, self,
                           [](gpointer data) { delete static_cast<ViewNavigation*>(data); });
    WhenNetworkAvailable(G_OBJECT(view), [self] { self->NetworkAvailable(); });
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         static_cast<ViewNavigation*>(data)->LoadChanged(event);
                     }),
                     self);
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
                         return gboolean(static_cast<ViewNavigation*>(data)->LoadFailed(event, uri ? uri : "", error));
                     }),
                     self);
    g_signal_connect(
        view, "load-failed-with-tls-errors",
        G_CALLBACK(+[](WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags, gpointer data) {
            auto* self = static_cast<ViewNavigation*>(data);
            self->loadFailed_ = true;
            self->ShowErrorPage(uri ? uri : "", ReasonForCertificate(DesktopLanguage(), flags));
            return gboolean(TRUE);
        }),
        self);
    g_signal_connect(
        view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
            return gboolean(static_cast<ViewNavigation*>(data)->DecidePolicy(decision, type));
        }),
        self);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                         static_cast<ViewNavigation*>(data)->ProcessEnded(reason);
                     }),
                     self);
    return *self;
}

ViewNavigation* ViewNavigation::Of(WebKitWebView* view) {
    return static_cast<ViewNavigation*>(g_object_get_data(G_OBJECT(view), kNavigationKey));
}

void ViewNavigation::UserAskedForPage() {
    waitingForUser_ = false;
    askedNotStarted_ = true;
}

void ViewNavigation::Navigate(const std::string& address) {
    UserAskedForPage();
    address_ = address;
    retry_ = nullptr;
    // The content comes over plain HTTP: an address of another kind (a
    // script, a local file) would run or show in whatever site the box holds,
    // and one of no kind at all (a host name alone, a portal's page written
    // where the address should be) is no address the engine can load. The
    // empty address, blanks alone, goes on as it is.
    const bool blank = address_.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank && !IsWebScheme(SchemeOf(address_))) {
        g_debug("refused the address %s: not a web address", ShownAddress(address_).c_str());
        return ShowRefusedAddress(address_);
    }
    g_debug("navigating to %s", ShownAddress(address_).c_str());
    webkit_web_view_load_uri(view_, address_.c_str());
    // A page that spins would hold this navigation behind it.
    if (!address_.empty()) WatchForAnAnswer(address_);
}

void ViewNavigation::ShowUnfetchedAddress(const std::string& fileAddress, const std::string& reason,
                                          std::function<void()> retry, bool offerRetry) {
    ShowErrorPage(fileAddress, reason, offerRetry);
    unfetchedFile_ = fileAddress;
    retry_ = std::move(retry);
}

// ---- the launcher's own pages ----------------------------------------------

void ViewNavigation::ShowErrorPage(const std::string& address, const std::string& reason, bool retry) {
    LoadOwnPage(ErrorPageHtml(DesktopLanguage(), address, reason, retry), address);
}

void ViewNavigation::ShowRefusedAddress(const std::string& address) {
    const UiLanguage language = DesktopLanguage();
    // The page stands for no address: a refused one is never given to the engine.
    LoadOwnPage(ErrorPageHtml(language, address, ReasonForRefusedAddress(language), false), "about:blank");
}

void ViewNavigation::LoadOwnPage(std::string html, const std::string& address) {
    g_debug("the launcher's own page for %s%s", ShownAddress(address).c_str(),
            ownPage_.empty() ? "" : ", after the one on its way");
    // The engine drops a page loaded so while its error page for a failed
    // load is still loading, on purpose (WebPageProxy::loadAlternateHTML in
    // its source): the newer one waits for that to end.
    if (!ownPage_.empty()) {
        nextOwnPage_.emplace(std::move(html), address);
        return;
    }
    ownPage_ = address;
    ownPageStarted_ = false;
    webkit_web_view_load_alternate_html(view_, html.c_str(), address.c_str(), nullptr);
}

void ViewNavigation::OwnPageLoadEnded() {
    if (ownPage_.empty() || !ownPageStarted_) return;  // the end of the load it replaces
    ownPage_.clear();
    if (!nextOwnPage_) return;
    // Not from inside the end's signal: the engine is not done with the
    // failed load until it has returned.
    Soon(view_, [this] {
        if (nextOwnPage_ && ownPage_.empty()) {
            auto [html, address] = std::move(*nextOwnPage_);
            nextOwnPage_.reset();
            LoadOwnPage(std::move(html), address);
        }
    });
}

// The error page for a refused port, once the engine is done with the empty
// page it put in its place.
void ViewNavigation::ShowRefusedPortLater(const std::string& address) {
    Soon(view_, [this, address] {
        // Unless a newer page has been asked for since.
        if (UriOf(view_) == "about:blank" && !OwnPageOnItsWay())
            ShowErrorPage(address, ReasonForRefusedPort(DesktopLanguage()), false);
    });
}

// ---- a page that does not answer --------------------------------------------

// After a navigation the user asked for has started, the page the view shows
// is asked a trivial question; when it has neither answered nor given way to
// the new page within kPageAnswerTime, its process is ended and the
// navigation made again in a fresh one.
void ViewNavigation::WatchForAnAnswer(const std::string& address) {
    // The latest navigation the user asked for is the one watched.
    watched_ = address;
    auto* watch = new AnswerWatch();
    g_weak_ref_init(&watch->view, view_);
    watch->address = address;
    watch->commitsAtStart = commits_;
    // Asked of the page the view shows now, before the navigation changes it.
    webkit_web_view_evaluate_javascript(
        view_, "0", -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            auto* watch = static_cast<AnswerWatch*>(data);
            watch->answered = true;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value) g_object_unref(value);
            Release(watch);
        },
        watch);
    g_timeout_add(
        static_cast<guint>(kPageAnswerTime.count()),
        [](gpointer data) {
            auto* watch = static_cast<AnswerWatch*>(data);
            auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&watch->view));
            // Still the navigation of this watch, held behind a page that does not answer.
            ViewNavigation* navigation = view ? Of(view) : nullptr;
            if (navigation && !watch->answered && navigation->commits_ == watch->commitsAtStart &&
                navigation->watched_ == watch->address) {
                g_debug("the page did not answer for %lld ms: its process is ended for %s",
                        static_cast<long long>(kPageAnswerTime.count()), ShownAddress(watch->address).c_str());
                navigation->endedItsProcess_ = true;
                webkit_web_view_terminate_web_process(view);
                webkit_web_view_load_uri(view, watch->address.c_str());
            }
            if (view) g_object_unref(view);
            Release(watch);
            return G_SOURCE_REMOVE;
        },
        watch);
}

// ---- the engine's signals ---------------------------------------------------

void ViewNavigation::LoadChanged(WebKitLoadEvent event) {
    const std::string uri = UriOf(view_);
    const bool hasUri = webkit_web_view_get_uri(view_) != nullptr;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            askedNotStarted_ = false;
            loadFailed_ = false;
            loadIsOwnPage_ = OwnPageOnItsWay() != nullptr;
            if (loadIsOwnPage_) ownPageStarted_ = true;
            started_ = hasUri && !loadIsOwnPage_ ? uri : "";
            // Any page but the one for the unfetched address ends its retry.
            if (!loadIsOwnPage_ || !hasUri || unfetchedFile_ != uri) retry_ = nullptr;
            // Any page but the error page ends the wait for the network.
            if (!loadIsOwnPage_) reloadWhenOnline_.clear();
            break;
        case WEBKIT_LOAD_COMMITTED:
            committed_ = uri;
            ++commits_;
            cutOff_.Committed();
            // The engine turns down an address on a port it refuses (1, 25,
            // 6000 and more; portAllowed in its URL.cpp) without a failure: its
            // document loader commits an empty page instead. No upstream
            // report of it was found.
            if (committed_ == "about:blank" && HasOwnPort(started_) && !OwnPageOnItsWay())
                ShowRefusedPortLater(started_);
            break;
        case WEBKIT_LOAD_FINISHED:
            OwnPageLoadEnded();
            if (!loadFailed_ && !loadIsOwnPage_ && loaded_) loaded_(uri);
            break;
        default: break;
    }
}

bool ViewNavigation::LoadFailed(WebKitLoadEvent event, const std::string& address, const GError* error) {
    loadFailed_ = true;
    g_debug("load of %s failed: %s", ShownAddress(address).c_str(), error ? error->message : "");
    if (IsNoFailure(error)) return true;  // nothing to show, not even the engine's own page
    // A newer navigation under way (an address written since, a link button's)
    // has made the failure moot: its page, not this error, is what the user
    // asked for last. The engine names it as the view's address only once it
    // has started it; until then, a failure is an older load's.
    if (askedNotStarted_) return true;
    const std::string now = UriOf(view_);
    if (now != address && now != committed_) return true;
    // So has a page of the launcher's own on its way (the page for an address
    // a click could not have), which the engine does not count as the newer.
    if (const char* own = OwnPageOnItsWay(); own && address != own) return true;
    switch (cutOff_.OnFailure(view_, event, address, error)) {
        case CutOffSecureStart::Outcome::AskedAgain: return true;
        case CutOffSecureStart::Outcome::SecureRefused:
            ShowErrorPage(address, ReasonForCutOffSecureLoad(DesktopLanguage()));
            return true;
        case CutOffSecureStart::Outcome::NotCutOff: break;
    }
    reloadWhenOnline_ = CausedByTheNetwork(error) ? address : std::string();
    ShowErrorPage(address, ReasonForLoadError(DesktopLanguage(), error), RetryCanSucceed(error));
    return true;
}

bool ViewNavigation::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const char* own = OwnPageOnItsWay();
    // While the view waits for the user, nothing but the user loads a page in
    // it: the error page runs no script but its retry's, and the ended process
    // none. So a navigation other than the error page's own is the user's (the
    // retry, a reload, an address written).
    if (waitingForUser_ && !(own && uri && std::string(own) == uri)) waitingForUser_ = false;
    // The retry of the page for an unfetched address goes to the file's
    // address: it runs the fetch again instead, once the engine's question is
    // answered. The page itself on its way in is no retry.
    if (!retry_ || !uri || unfetchedFile_ != uri || (own && unfetchedFile_ == own)) return false;
    // Only the user retries: with the page's own button, clicked, or with a
    // reload. Any page may send the box to the file's address (a pop-up to
    // its opener, on a timer), and that is a navigation like any other.
    const bool users = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD ||
                       (webkit_navigation_action_is_user_gesture(action) && UriOf(view_) == unfetchedFile_);
    if (!users) {
        g_debug("a navigation to %s that the user did not make: no retry", ShownAddress(unfetchedFile_).c_str());
        return false;
    }
    webkit_policy_decision_ignore(decision);
    // One retry at a time: clicks made before it has run add none.
    if (*retryWaits_) return true;
    *retryWaits_ = true;
    struct Waiting {
        std::function<void()> retry;
        std::shared_ptr<bool> waits;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            auto* waiting = static_cast<Waiting*>(data);
            waiting->retry();  // its fetch included: a retry asked for meanwhile is the same
            *waiting->waits = false;
            return G_SOURCE_REMOVE;
        },
        new Waiting{retry_, retryWaits_}, [](gpointer data) { delete static_cast<Waiting*>(data); });
    return true;
}

void ViewNavigation::ProcessEnded(WebKitWebProcessTerminationReason reason) {
    // A page of the launcher's on its way went with the process, and its load
    // will never end.
    ownPage_.clear();
    ownPageStarted_ = false;
    nextOwnPage_.reset();
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        // Ended by the launcher itself, for a page that spun: the view that
        // asked loads its new page; every other view of that process (a
        // pop-up of the same site, its film) gets its own page back.
        if (std::exchange(endedItsProcess_, false)) return;
        const std::string address = UriOf(view_);
        g_debug("the page process of %s was ended for another view's page: loaded again",
                ShownAddress(address).c_str());
        if (!address.empty()) webkit_web_view_load_uri(view_, address.c_str());
        return;
    }
    // The error page stands (or its process ended too): the next process may
    // end as well, and one started at every end never stops.
    if (waitingForUser_) return;
    const std::string address = UriOf(view_);
    if (address.empty()) return;
    const bool reload = crashes_.ReloadAfterEndAt(CrashAllowance::Clock::now());
    g_debug("the page process of %s ended (%d): %s", ShownAddress(address).c_str(), static_cast<int>(reason),
            reload ? "loaded again" : "the error page stands until the user asks");
    if (reload) {
        webkit_web_view_load_uri(view_, address.c_str());
        return;
    }
    waitingForUser_ = true;
    ShowErrorPage(address, ReasonForEndedPage(DesktopLanguage(), reason));
}

// The network is back: the page it kept away is asked for again, once, if its
// error page is still what the view shows.
void ViewNavigation::NetworkAvailable() {
    if (reloadWhenOnline_.empty() || OwnPageOnItsWay() || UriOf(view_) != reloadWhenOnline_) return;
    const std::string address = std::move(reloadWhenOnline_);
    reloadWhenOnline_.clear();
    g_debug("the network is back: %s again", ShownAddress(address).c_str());
    webkit_web_view_load_uri(view_, address.c_str());
}

}  // namespace vantelo
