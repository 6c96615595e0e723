#include "web/browser_view.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "base/gobject_ref.h"
#include "platform/desktop_language.h"
#include "web/download_list.h"
#include "web/engine_session.h"
#include "web/error_page.h"
#include "web/page_dialogs.h"
#include "web/page_input.h"
#include "web/page_permissions.h"
#include "web/page_windows.h"
#include "web/view_navigation.h"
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
    ViewNavigation& navigation = ViewNavigation::Attach(view);
    AllowNewWindows(view, WireView, newWindowsAtLeast);
    GiveDialogsTheKeys(view);
    TakeBrowserInput(view, navigation);
    AnswerPermissionRequests(view);
}

}  // namespace

void BrowserView::PrepareEngine() { ApplyRenderWorkaround(); }

void BrowserView::CloseWindowsOfPages() { CloseAllPageWindows(); }

void BrowserView::ReleaseEngine() { ReleaseEngineSession(); }

bool BrowserView::DownloadsRunning() { return AnyDownloadRunning(); }

std::vector<std::string> BrowserView::RunningDownloads() { return RunningDownloadNames(); }

void BrowserView::StopDownloads() { StopAllDownloads(); }

bool BrowserView::PagesSandboxed() {
    WebKitWebContext* context = EngineSession();
    return context && webkit_web_context_get_sandbox_enabled(context);
}

BrowserView* BrowserView::Create(const HtmlViewerSettings& settings, FullScreenChanged onFullScreen,
                                 Size newWindowsAtLeast) {
    WebKitWebContext* context = EngineSession();
    if (!context) return nullptr;
    // Film pages may start a video with its sound by themselves (the next
    // episode), as the service's pages expect; windows the page opens share
    // these policies and the vendor the pages see.
    auto policies = GObjectRef<WebKitWebsitePolicies>::Adopt(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies", policies.get(), nullptr));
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

    // Silent, then the text size. `offline` is not applied: WebKitGTK has no
    // mode that shows pages from its cache alone.
    if (settings.silent) g_signal_connect(view, "script-dialog", G_CALLBACK(SuppressScriptDialog), nullptr);
    // The user's zoom (web/page_input.h) goes in steps from this size, the text alone as well.
    webkit_settings_set_zoom_text_only(engine, TRUE);
    webkit_web_view_set_zoom_level(web, TextZoomFor(settings.fontSize));

    SetOwnSite(settings.address);
    WireView(web, newWindowsAtLeast);
    self->navigation_ = ViewNavigation::Of(web);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnterFullScreen), self);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreen), self);
    return self;
}

void BrowserView::Destroyed(gpointer self) { delete static_cast<BrowserView*>(self); }

void BrowserView::Navigate(const std::string& address) { navigation_->Navigate(address); }

const std::string& BrowserView::address() const { return navigation_->address(); }

void BrowserView::ShowUnfetchedAddress(const std::string& fileAddress, const GError* why, std::function<void()> retry) {
    navigation_->ShowUnfetchedAddress(fileAddress, ReasonForUnfetchedAddress(DesktopLanguage(), why), std::move(retry));
}

void BrowserView::ShowTooLargeAddressFile(const std::string& fileAddress, std::size_t limit,
                                          std::function<void()> retry) {
    navigation_->ShowUnfetchedAddress(fileAddress, ReasonForTooLargeAddressFile(DesktopLanguage(), limit),
                                      std::move(retry), false);
}

void BrowserView::WhenLoaded(std::function<void(const std::string& address)> loaded) {
    navigation_->WhenLoaded(std::move(loaded));
}

std::optional<bool> BrowserView::EscapeDialog() { return EscapePageDialog(WEBKIT_WEB_VIEW(view_)); }

bool BrowserView::MoveFocusInDialog(bool backwards) { return MoveFocusInPageDialog(WEBKIT_WEB_VIEW(view_), backwards); }

void BrowserView::NoteTabForPage() { tabForPage_ = gtk_get_current_event_time(); }

bool BrowserView::TakeBackTab() {
    GdkEvent* event = gtk_get_current_event();
    const bool back = event && tabForPage_ && *tabForPage_ != GDK_CURRENT_TIME &&
                      gdk_event_get_time(event) == *tabForPage_;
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
