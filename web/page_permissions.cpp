#include "web/page_permissions.h"

#include "base/gobject_ref.h"
#include "platform/desktop_notification.h"

namespace vantelo {
namespace {

std::string& OwnHost() {
    static std::string host;
    return host;
}

std::string LowerCase(const char* text) { return text ? GCharsRef(g_ascii_strdown(text, -1)).get() : ""; }

// The host of an address, in small letters; "" for an address without one.
std::string HostOf(const char* address) {
    if (!address) return "";
    GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
    if (!uri) return "";
    std::string host = LowerCase(g_uri_get_host(uri));
    g_uri_unref(uri);
    return host;
}

bool OwnSite(const std::string& host) { return !host.empty() && host == OwnHost(); }

// The engine names no origin on a request: the page the view shows asked.
bool ShowsOwnSite(WebKitWebView* view) { return OwnSite(HostOf(webkit_web_view_get_uri(view))); }

gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    const bool notifications = WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request);
    if (notifications && ShowsOwnSite(view)) {
        webkit_permission_request_allow(request);
        return TRUE;
    }
    // Any other site's notifications, the location, and the camera, the
    // microphone and the screen (and the list of their devices), should the
    // engine ask for them after all: refused without a word to the user.
    if (notifications || WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ||
        WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request) || WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    return FALSE;  // the rest get the engine's own answer
}

// What navigator.permissions.query() tells a page: the same answers, before it asks.
gboolean OnPermissionQuery(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
    const char* name = webkit_permission_state_query_get_name(query);
    if (g_str_equal(name, "notifications")) {
        WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
        const bool own = origin && OwnSite(LowerCase(webkit_security_origin_get_host(origin)));
        webkit_permission_state_query_finish(query,
                                             own ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED);
        return TRUE;
    }
    for (const char* refused : {"camera", "microphone", "geolocation", "display-capture"}) {
        if (g_str_equal(name, refused)) {
            webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
            return TRUE;
        }
    }
    return FALSE;
}

std::string DesktopIdOf(WebKitNotification* notification) {
    return "page-notification-" + std::to_string(webkit_notification_get_id(notification));
}

// A notification the page closes, or that the engine closes to show another
// with the same tag, leaves the desktop too.
void OnNotificationClosed(WebKitNotification* notification, gpointer) {
    WithdrawDesktopNotification(DesktopIdOf(notification));
}

gboolean OnShowNotification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
    // Only the own site was let ask; a page that has since gone elsewhere shows nothing.
    if (!ShowsOwnSite(view)) {
        webkit_notification_close(notification);
        return TRUE;
    }
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    g_signal_connect(notification, "closed", G_CALLBACK(OnNotificationClosed), nullptr);
    ShowDesktopNotification(DesktopIdOf(notification), title ? title : "", body ? body : "");
    return TRUE;  // instead of the engine's own, which names no program
}

// Pages of the own site find their notifications allowed without asking, as
// the engine's new page processes learn from this list.
GList* OwnOrigins() {
    if (OwnHost().empty()) return nullptr;
    GList* origins = nullptr;
    for (const char* scheme : {"http", "https"})
        origins = g_list_prepend(origins, webkit_security_origin_new(scheme, OwnHost().c_str(), 0));
    return origins;
}

void InitializeNotificationPermissions(WebKitWebContext* context, gpointer) {
    GList* allowed = OwnOrigins();
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

// The camera, the microphone and the screen are not even looked for. Before it
// asks the program, the engine lists the devices: where there is no camera it
// refuses by itself and prints what it missed, and for the screen it goes to
// the desktop's portal, which may show its own picker.
void LeaveCaptureDevicesAlone(WebKitSettings* settings) {
    webkit_settings_set_enable_media_stream(settings, FALSE);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_str_equal(webkit_feature_get_identifier(feature), "ScreenCapture"))
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

}  // namespace

void SetOwnSite(const std::string& homeAddress) { OwnHost() = HostOf(homeAddress.c_str()); }

void AnswerPermissionRequests(WebKitWebView* view) {
    LeaveCaptureDevicesAlone(webkit_web_view_get_settings(view));
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(OnPermissionQuery), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(OnShowNotification), nullptr);
    WebKitWebContext* context = webkit_web_view_get_context(view);
    constexpr const char* kAnswering = "vantelo-answers-notification-permissions";
    if (!context || g_object_get_data(G_OBJECT(context), kAnswering)) return;
    g_object_set_data(G_OBJECT(context), kAnswering, GINT_TO_POINTER(1));
    g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(InitializeNotificationPermissions),
                     nullptr);
    InitializeNotificationPermissions(context, nullptr);  // for page processes already on their way
}

}  // namespace vantelo
