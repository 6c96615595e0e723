#include "web/page_recovery.h"

#include <string>

#include "web/error_page.h"
#include "web/workarounds/cut_off_secure_start.h"

namespace vantelo {

bool CrashAllowance::ReloadAfterEndAt(Clock::time_point now) {
    const bool soonAgain = lastEnd_ && now - *lastEnd_ < kQuietTime;
    lastEnd_ = now;
    return !soonAgain;
}

namespace {

// What a view remembers to recover its pages.
struct Recovery {
    CrashAllowance crashes;
    std::string committed;   // the address of the page shown last
    CutOffSecureStart cutOff;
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
    // asked for last.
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

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    Recovery& recovery = RecoveryOf(view);
    if (event == WEBKIT_LOAD_STARTED) LoadStarted(view);
    if (event == WEBKIT_LOAD_FINISHED) LoadEnded(view);
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    recovery.committed = uri ? uri : "";
    recovery.cutOff.Committed();
}

gboolean OnCertificateRefused(WebKitWebView* view, gchar* address, GTlsCertificate*, GTlsCertificateFlags flags, gpointer) {
    ShowErrorPage(view, address ? address : "", ReasonForCertificate(DesktopLanguage(), flags));
    return TRUE;
}

void OnProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    // Ended by the launcher itself: nothing to recover.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return;
    const std::string address = uri;
    if (RecoveryOf(view).crashes.ReloadAfterEndAt(CrashAllowance::Clock::now()))
        webkit_web_view_load_uri(view, address.c_str());
    else
        ShowErrorPage(view, address, ReasonForEndedPage(DesktopLanguage(), reason));
}

}  // namespace

void RecoverFailedPages(WebKitWebView* view) {
    g_object_set_data_full(G_OBJECT(view), kRecoveryKey, new Recovery(),
                           [](gpointer recovery) { delete static_cast<Recovery*>(recovery); });
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), nullptr);
}

}  // namespace vantelo
