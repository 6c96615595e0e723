#include "web/page_recovery.h"

#include <algorithm>
#include <string>

#include "web/error_page.h"
#include "web/workarounds/cut_off_secure_start.h"

namespace vantelo {

bool CrashAllowance::ReloadAfterEndAt(Clock::time_point now) {
    if (!lastEnd_) {
        lastEnd_ = now;
        return true;
    }
    const bool soonAgain = now - *lastEnd_ < quietTime_;
    lastEnd_ = now;
    quietTime_ = std::min(quietTime_ * 2, kLongestQuietTime);
    return !soonAgain;
}

namespace {

// What a view remembers to recover its pages.
struct Recovery {
    CrashAllowance crashes;
    std::string committed;   // the address of the page shown last
    std::string started;     // the address of the load started last
    CutOffSecureStart cutOff;
    bool waitingForUser = false;  // the error page for an ended process is asked for
    bool askedNotStarted = false; // a page the user asked for that the engine has not started yet
};

constexpr const char* kRecoveryKey = "vantelo-page-recovery";

Recovery& RecoveryOf(WebKitWebView* view) {
    return *static_cast<Recovery*>(g_object_get_data(G_OBJECT(view), kRecoveryKey));
}

// Not failures: a navigation that a newer one replaced, a load that the media
// engine took over, a response that became a download.
bool IsNoFailure(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
}

gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer) {
    if (IsNoFailure(error)) return TRUE;  // nothing to show, not even the engine's own page
    const std::string address = uri ? uri : "";
    Recovery& recovery = RecoveryOf(view);
    // A newer navigation under way (an address written since, a link button's)
    // has made the failure moot: its page, not this error, is what the user
    // asked for last. The engine names it as the view's address only once it
    // has started it; until then, a failure is an older load's.
    if (recovery.askedNotStarted) return TRUE;
    const char* current = webkit_web_view_get_uri(view);
    const std::string now = current ? current : "";
    if (now != address && now != recovery.committed) return TRUE;
    // So has a page of the launcher's own on its way (the page for an address
    // a click could not have), which the engine does not count as the newer.
    if (const char* own = ErrorPageOnItsWay(view); own && address != own) return TRUE;
    switch (recovery.cutOff.OnFailure(view, event, address, error)) {
        case CutOffSecureStart::Outcome::AskedAgain:
            return TRUE;
        case CutOffSecureStart::Outcome::SecureRefused:
            ShowErrorPage(view, address, ReasonForCutOffSecureLoad(DesktopLanguage()));
            return TRUE;
        case CutOffSecureStart::Outcome::NotCutOff:
            break;
    }
    ShowErrorPage(view, address, ReasonForLoadError(DesktopLanguage(), error));
    return TRUE;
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

// The error page for a refused port, once the engine is done with the empty
// page it put in its place.
void ShowRefusedPortLater(WebKitWebView* view, const std::string& address) {
    struct Later {
        WebKitWebView* view;
        std::string address;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            auto* later = static_cast<Later*>(data);
            // Unless a newer page has been asked for since.
            const char* uri = webkit_web_view_get_uri(later->view);
            if (uri && std::string(uri) == "about:blank" && !ErrorPageOnItsWay(later->view))
                ShowErrorPage(later->view, later->address, ReasonForRefusedPort(DesktopLanguage()));
            return G_SOURCE_REMOVE;
        },
        new Later{WEBKIT_WEB_VIEW(g_object_ref(view)), address},
        [](gpointer data) {
            auto* later = static_cast<Later*>(data);
            g_object_unref(later->view);
            delete later;
        });
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    Recovery& recovery = RecoveryOf(view);
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_STARTED) {
        recovery.askedNotStarted = false;
        LoadStarted(view);
        recovery.started = uri && !ErrorPageOnItsWay(view) ? uri : "";
    }
    if (event == WEBKIT_LOAD_FINISHED) LoadEnded(view);
    if (event != WEBKIT_LOAD_COMMITTED) return;
    recovery.committed = uri ? uri : "";
    recovery.cutOff.Committed();
    // The engine turns down an address on a port it refuses (1, 25, 6000 and
    // more) without a failure: the load that started commits an empty page.
    if (recovery.committed == "about:blank" && HasOwnPort(recovery.started) && !ErrorPageOnItsWay(view))
        ShowRefusedPortLater(view, recovery.started);
}

gboolean OnCertificateRefused(WebKitWebView* view, gchar* address, GTlsCertificate*, GTlsCertificateFlags flags, gpointer) {
    ShowErrorPage(view, address ? address : "", ReasonForCertificate(DesktopLanguage(), flags));
    return TRUE;
}

// While the view waits for the user, nothing but the user loads a page in it:
// the error page runs no script but its retry's, and the ended process none.
// So a navigation other than the error page's own is the user's (the retry, a
// reload, an address written).
gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    Recovery& recovery = RecoveryOf(view);
    if (!recovery.waitingForUser || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const char* own = ErrorPageOnItsWay(view);
    if (own && uri && std::string(own) == uri) return FALSE;  // the error page itself
    recovery.waitingForUser = false;
    return FALSE;
}

void OnProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    // A page of the launcher's on its way went with the process.
    PageProcessEnded(view);
    // Ended by the launcher itself: nothing to recover.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    Recovery& recovery = RecoveryOf(view);
    // The error page stands (or its process ended too): the next process may
    // end as well, and one started at every end never stops.
    if (recovery.waitingForUser) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return;
    const std::string address = uri;
    if (recovery.crashes.ReloadAfterEndAt(CrashAllowance::Clock::now())) {
        webkit_web_view_load_uri(view, address.c_str());
        return;
    }
    recovery.waitingForUser = true;
    ShowErrorPage(view, address, ReasonForEndedPage(DesktopLanguage(), reason));
}

}  // namespace

void RecoverFailedPages(WebKitWebView* view) {
    g_object_set_data_full(G_OBJECT(view), kRecoveryKey, new Recovery(),
                           [](gpointer recovery) { delete static_cast<Recovery*>(recovery); });
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), nullptr);
}

void UserAskedForPage(WebKitWebView* view) {
    if (auto* recovery = static_cast<Recovery*>(g_object_get_data(G_OBJECT(view), kRecoveryKey))) {
        recovery->waitingForUser = false;
        recovery->askedNotStarted = true;
    }
}

}  // namespace vantelo
