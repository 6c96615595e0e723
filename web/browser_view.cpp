#include "web/browser_view.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "base/gobject_ref.h"
#include "base/web_scheme.h"
#include "web/error_page.h"
#include "web/download_prompt.h"
#include "web/engine_session.h"
#include "web/page_dialogs.h"
#include "web/page_input.h"
#include "web/page_permissions.h"
#include "web/page_recovery.h"
#include "web/page_windows.h"
#include "web/unresponsive_page.h"
#include "web/workarounds/dmabuf_renderer.h"
#include "web/workarounds/navigator_vendor.h"

namespace vantelo {

double BrowserView::TextZoomFor(int fontSize) {
    static constexpr double kSteps[] = {0.75, 0.875, 1.0, 1.25, 1.5};
    return kSteps[std::clamp(fontSize, 0, 4)];
}

namespace {

gboolean SuppressScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer) { return TRUE; }

// What every view does for its pages, the box's and those of the windows its
// pages open alike.
void WireView(WebKitWebView* view, Size newWindowsAtLeast) {
    AllowNewWindows(view, WireView, newWindowsAtLeast);
    GiveDialogsTheKeys(view);
    RecoverFailedPages(view);
    TakeBrowserInput(view);
    AnswerPermissionRequests(view);
}

}  // namespace

void BrowserView::PrepareEngine() { ApplyRenderWorkaround(); }

void BrowserView::CloseWindowsOfPages() { CloseAllPageWindows(); }

void BrowserView::ReleaseEngine() { ReleaseEngineSession(); }

bool BrowserView::PagesSandboxed() {
    WebKitWebContext* context = EngineSession();
    return context && webkit_web_context_get_sandbox_enabled(context);
}

BrowserView* BrowserView::Create(const HtmlViewerSettings& settings, FullScreenChanged onFullScreen,
                                 Size newWindowsAtLeast) {
    WebKitWebContext* context = EngineSession();
    if (!context) return nullptr;
    // Film pages may start a video with its sound by themselves (the next
    // episode), as the original engine let them; windows the page opens
    // share these policies and the vendor the pages see.
    auto policies = GObjectRef<WebKitWebsitePolicies>::Adopt(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies",
                                              policies.get(), nullptr));
    if (!view) return nullptr;
    PresentDesktopVendor(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)));

    auto* self = new BrowserView();
    self->view_ = view;
    self->onFullScreen_ = std::move(onFullScreen);
    g_object_set_data_full(G_OBJECT(view), "vantelo-browser-view", self, Destroyed);

    WebKitWebView* web = WEBKIT_WEB_VIEW(view);
    WebKitSettings* engine = webkit_web_view_get_settings(web);
    webkit_settings_set_enable_fullscreen(engine, TRUE);
    webkit_settings_set_enable_media(engine, TRUE);
    webkit_settings_set_enable_mediasource(engine, TRUE);

    // The settings in their order: Offline, Silent, then the text size.
    // WebKitGTK has no cache-only mode, so Offline changes nothing here.
    (void)settings.offline;
    if (settings.silent) g_signal_connect(view, "script-dialog", G_CALLBACK(SuppressScriptDialog), nullptr);
    // The user's zoom (web/page_input.h) goes in steps from this size, the text alone as well.
    webkit_settings_set_zoom_text_only(engine, TRUE);
    webkit_web_view_set_zoom_level(web, TextZoomFor(settings.fontSize));

    SetOwnSite(settings.address);
    // Before the error page's handlers, which end the signal.
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), self);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), self);
    WireView(web, newWindowsAtLeast);
    AskBeforeDownloads(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), self);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), self);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnterFullScreen), self);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreen), self);
    return self;
}

void BrowserView::Destroyed(gpointer self) { delete static_cast<BrowserView*>(self); }

void BrowserView::Navigate(const std::string& address) {
    UserAskedForPage(WEBKIT_WEB_VIEW(view_));
    address_ = address;
    retry_ = nullptr;
    // The content comes over plain HTTP: an address of another kind (a
    // script, a local file) would run or show in whatever site the box holds.
    // The empty address has no scheme and goes on as it is.
    if (!address_.empty() && !SchemeOf(address_).empty() && !IsWebScheme(SchemeOf(address_)))
        return ShowRefusedAddress(WEBKIT_WEB_VIEW(view_), address_);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), address_.c_str());
    // A page that spins would hold this navigation behind it.
    if (!address_.empty()) EndPageIfItDoesNotAnswer(WEBKIT_WEB_VIEW(view_), address_);
}

void BrowserView::ShowUnfetchedAddress(const std::string& fileAddress, const GError* why, std::function<void()> retry) {
    ShowErrorPage(WEBKIT_WEB_VIEW(view_), fileAddress, ReasonForUnfetchedAddress(DesktopLanguage(), why));
    unfetchedFile_ = fileAddress;
    retry_ = std::move(retry);
}

void BrowserView::WhenLoaded(std::function<void(const std::string& address)> loaded) { loaded_ = std::move(loaded); }

void BrowserView::OnLoadChanged(GtkWidget* view, int loadEvent, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    WebKitWebView* web = WEBKIT_WEB_VIEW(view);
    const char* uri = webkit_web_view_get_uri(web);
    if (loadEvent == WEBKIT_LOAD_STARTED) {
        self->loadFailed_ = false;
        self->loadIsErrorPage_ = ErrorPageOnItsWay(web) != nullptr;
        // Any page but the one for the unfetched address ends its retry.
        if (!self->loadIsErrorPage_ || !uri || self->unfetchedFile_ != uri) self->retry_ = nullptr;
    } else if (loadEvent == WEBKIT_LOAD_FINISHED && !self->loadFailed_ && !self->loadIsErrorPage_ && self->loaded_) {
        self->loaded_(uri ? uri : "");
    }
}

gboolean BrowserView::OnLoadFailed(GtkWidget*, int, gchar*, GError*, gpointer data) {
    static_cast<BrowserView*>(data)->loadFailed_ = true;
    return FALSE;  // the error page's own handler goes on
}

gboolean BrowserView::OnCertificateRefused(GtkWidget*, gchar*, GObject*, int, gpointer data) {
    static_cast<BrowserView*>(data)->loadFailed_ = true;
    return FALSE;
}

// The retry of the page for an unfetched address goes to the file's address:
// it runs the fetch again instead, once the engine's question is answered.
gboolean BrowserView::OnDecidePolicy(GtkWidget*, GObject* decision, int decisionType, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (decisionType != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !self->retry_) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || self->unfetchedFile_ != uri) return FALSE;
    // The page itself on its way in is no retry.
    if (const char* own = ErrorPageOnItsWay(WEBKIT_WEB_VIEW(self->view_)); own && self->unfetchedFile_ == own) return FALSE;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    auto* retry = new std::function<void()>(self->retry_);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer r) {
            (*static_cast<std::function<void()>*>(r))();
            return G_SOURCE_REMOVE;
        },
        retry, [](gpointer r) { delete static_cast<std::function<void()>*>(r); });
    return TRUE;
}

std::optional<bool> BrowserView::EscapeDialog() { return EscapePageDialog(WEBKIT_WEB_VIEW(view_)); }

bool BrowserView::MoveFocusInDialog(bool backwards) { return MoveFocusInPageDialog(WEBKIT_WEB_VIEW(view_), backwards); }

void BrowserView::NoteTabForPage() { tabForPage_ = gtk_get_current_event_time(); }

bool BrowserView::TakeBackTab() {
    GdkEvent* event = gtk_get_current_event();
    const bool back = event && tabForPage_ && *tabForPage_ != GDK_CURRENT_TIME && gdk_event_get_time(event) == *tabForPage_;
    if (back) {
        // The view marked itself to let the key through once: it sees it, and
        // lets it go, so that the next key of the page is the page's again.
        tabForPage_.reset();
        gtk_widget_event(view_, event);
    }
    if (event) gdk_event_free(event);
    return back;
}

gboolean BrowserView::OnEnterFullScreen(GtkWidget*, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    self->fullScreen_ = true;
    if (self->onFullScreen_) self->onFullScreen_(true);
    return FALSE;  // the engine goes on and puts the top-level window in full screen
}

gboolean BrowserView::OnLeaveFullScreen(GtkWidget*, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    self->fullScreen_ = false;
    if (self->onFullScreen_) self->onFullScreen_(false);
    return FALSE;
}

}  // namespace vantelo
