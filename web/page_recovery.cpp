#include "web/page_recovery.h"

#include <string>

#include "web/error_page.h"

namespace vantelo {

bool CrashAllowance::ReloadAfterEndAt(Clock::time_point now) {
    const bool soonAgain = lastEnd_ && now - *lastEnd_ < kQuietTime;
    lastEnd_ = now;
    return !soonAgain;
}

namespace {

constexpr const char* kAllowanceKey = "vantelo-crash-allowance";

// Not failures: a navigation that a newer one replaced (the launcher's own
// error page among them), a load that the media engine took over, a response
// that became a download.
bool IsNoFailure(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
}

gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* address, GError* error, gpointer) {
    if (IsNoFailure(error)) return TRUE;  // nothing to show, not even the engine's own page
    ShowErrorPage(view, address ? address : "", ReasonForLoadError(DesktopLanguage(), error));
    return TRUE;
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
    auto* allowance = static_cast<CrashAllowance*>(g_object_get_data(G_OBJECT(view), kAllowanceKey));
    if (allowance->ReloadAfterEndAt(CrashAllowance::Clock::now()))
        webkit_web_view_load_uri(view, address.c_str());
    else
        ShowErrorPage(view, address, ReasonForEndedPage(DesktopLanguage(), reason));
}

}  // namespace

void RecoverFailedPages(WebKitWebView* view) {
    g_object_set_data_full(G_OBJECT(view), kAllowanceKey, new CrashAllowance(),
                           [](gpointer allowance) { delete static_cast<CrashAllowance*>(allowance); });
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), nullptr);
}

}  // namespace vantelo
