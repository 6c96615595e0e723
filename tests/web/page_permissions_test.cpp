// What pages may ask of the desktop, and what they hear: the service's own
// site (the home page's host, on any port) may show notifications, which reach the
// desktop's notification server in the launcher's name and with its icon;
// every other site's notifications, the camera, the microphone, the location
// and the screen are refused, with no dialog and nothing printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>

#include "platform/desktop_identity.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/notification_server.h"
#include "tests/support/page.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

// Everything written to the process's standard error from the first test on,
// the engine's own processes' included (they inherit it), passed on to the
// real standard error as it comes.
class ErrorOutput {
public:
    static ErrorOutput& Watched() {
        static ErrorOutput* output = new ErrorOutput();  // its thread reads to the process's end
        return *output;
    }
    std::size_t Mark() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_.size();
    }
    std::string Since(std::size_t mark) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_.substr(mark);
    }

private:
    ErrorOutput() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const int real = dup(STDERR_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        std::thread([this, in = fds[0], real] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(in, buffer, sizeof buffer)) > 0) {
                if (write(real, buffer, static_cast<size_t>(n)) < 0) {}
                std::lock_guard<std::mutex> lock(mutex_);
                text_.append(buffer, static_cast<size_t>(n));
            }
        }).detach();
    }
    mutable std::mutex mutex_;
    std::string text_;
};

const std::string kOwnSite = "http://127.0.0.1";
const std::string kOtherSite = "http://127.0.0.2";
// The home page's host on a port of its own: still the service's own site.
const std::string kOwnSiteOtherPort = "http://127.0.0.1:8080";

// Both sites from one nginx: the home page's host (on its port and another)
// and another loopback address, a different host and so a different site to
// the engine.
void ServeBothSites(ContentServer& server) {
    server.Put("/index.html",
               HtmlPage("Home", "<button id=open onclick=\"window.open(window.asker)\" style='position:fixed;left:0;"
                                "top:0;width:100%;height:100%;display:block'>open</button>"));
    server.Put("/asker.html", HtmlPage("Asker"));
    server.Start();
}

// The visible top-level windows, MainWindow's included.
int VisibleWindows() {
    GList* windows = gtk_window_list_toplevels();
    int count = 0;
    for (GList* l = windows; l; l = l->next) count += gtk_widget_get_visible(GTK_WIDGET(l->data)) ? 1 : 0;
    g_list_free(windows);
    return count;
}

// The engine's own dialogs show as children of the view beside the page.
void NoteDialog(GtkWidget* child, gpointer found) {
    if (gtk_widget_get_visible(child) && !WEBKIT_IS_WEB_VIEW(child) && GTK_IS_BIN(child))
        *static_cast<bool*>(found) = true;
}
bool DialogOver(WebKitWebView* view) {
    bool found = false;
    gtk_container_forall(GTK_CONTAINER(view), NoteDialog, &found);
    return found;
}

WebKitWebView* PageWindowView() {
    GList* windows = gtk_window_list_toplevels();
    WebKitWebView* view = nullptr;
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* child = GTK_IS_BIN(l->data) ? gtk_bin_get_child(GTK_BIN(l->data)) : nullptr;
        if (GTK_WIDGET(l->data) != CurrentWindow()->window() && child && WEBKIT_IS_WEB_VIEW(child))
            view = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(windows);
    return view;
}

// Each test ends with the launcher and its pages' windows closed, so that the
// next finds none of them in its way.
class Launcher : public ::testing::Test {
protected:
    void TearDown() override {
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
            GtkWidget* child = GTK_IS_BIN(l->data) ? gtk_bin_get_child(GTK_BIN(l->data)) : nullptr;
            if (child && WEBKIT_IS_WEB_VIEW(child)) gtk_widget_destroy(GTK_WIDGET(l->data));
        }
        g_list_free(windows);
        if (CurrentWindow() && CurrentWindow()->window()) gtk_widget_destroy(CurrentWindow()->window());
        PumpUntil([] { return !CurrentWindow() || !CurrentWindow()->window(); });
    }
};

void SetFeature(WebKitSettings* settings, const char* name, bool enabled) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i)
        if (g_str_equal(webkit_feature_get_identifier(webkit_feature_list_get(features, i)), name))
            webkit_settings_set_feature_enabled(settings, webkit_feature_list_get(features, i), enabled);
    webkit_feature_list_unref(features);
}

// The kinds of the permission requests the views have been asked so far.
std::string& Reached() {
    static std::string kinds = [] {
        g_signal_add_emission_hook(
            g_signal_lookup("permission-request", WEBKIT_TYPE_WEB_VIEW), 0,
            [](GSignalInvocationHint*, guint, const GValue* params, gpointer) -> gboolean {
                Reached() += G_OBJECT_TYPE_NAME(g_value_get_object(&params[1]));
                return TRUE;
            },
            nullptr, nullptr);
        return std::string();
    }();
    return kinds;
}

// Runs the page's asking, a script ending in what the page heard, and waits
// for it; a script that throws or rejects heard the error's name.
std::string Ask(WebKitWebView* view, const std::string& asking) {
    RunScript(view, "window.heard = undefined; (async () => {" + asking +
                        "})().then(a => window.heard = String(a), e => window.heard = e.name); 0");
    std::string heard;
    PumpUntil([&] { return (heard = RunScript(view, "String(window.heard)")) != "undefined"; });
    return heard;
}

// What a page does to show a notification: ask, then show whatever it heard.
const char* const kNotify = "const before = Notification.permission;"
                            "const answer = await Notification.requestPermission();"
                            "new Notification('第3集上线了', {body: '今晚八点播出'});"
                            "return before + ' ' + answer;";

const char* const kCamera = "await navigator.mediaDevices.getUserMedia({video: true}); return 'allowed'";
const char* const kMicrophone = "await navigator.mediaDevices.getUserMedia({audio: true}); return 'allowed'";
const char* const kScreen = "await navigator.mediaDevices.getDisplayMedia({video: true}); return 'allowed'";

const char* const kNotificationRequest = "WebKitNotificationPermissionRequest";
const char* const kMediaRequest = "WebKitUserMediaPermissionRequest";

enum class Where { Box, PageWindow };

struct Request {
    const char* name;
    Where where;  // the box, or a window the home page opened
    const std::string* site;
    const char* asking;  // the page's script
    const char* heard;   // what the page hears
    bool notified;       // whether a notification reaches the desktop
    // The request the launcher is asked to answer; "" where the engine
    // answers by itself.
    const char* reaches;
    // With a camera, a microphone and a screen the engine makes up, and its
    // capture turned back on: what the launcher answers where the engine asks.
    bool engineAsks = false;
};

void PrintTo(const Request& r, std::ostream* os) { *os << r.name; }

class PagePermissions : public Launcher, public ::testing::WithParamInterface<Request> {};

TEST_P(PagePermissions, AreAnsweredQuietly) {
    const Request& request = GetParam();
    ErrorOutput::Watched();
    NotificationServer desktop;
    ContentServer server(80, "listen 127.0.0.2:80; listen 127.0.0.1:8080;");
    ServeBothSites(server);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    const std::string asker = *request.site + "/asker.html";
    WebKitWebView* view = BoxView();
    if (request.where == Where::Box) {
        if (request.engineAsks) {
            WebKitSettings* settings = webkit_web_view_get_settings(view);
            webkit_settings_set_enable_media_stream(settings, TRUE);
            webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
            SetFeature(settings, "ScreenCapture", true);
        }
        WriteBoxAddress(asker);
    } else {
        RunScript(BoxView(), "window.asker = '" + asker + "'");
        ClickWidget(BrowserBox().widget);
        ASSERT_TRUE(PumpUntil([&] { return (view = PageWindowView()) != nullptr; }));
        WaitUntilSettled(gtk_widget_get_toplevel(GTK_WIDGET(view)));
    }
    ASSERT_TRUE(WaitForTitle(view, "Asker"));

    const int windows = VisibleWindows();
    const std::size_t mark = ErrorOutput::Watched().Mark();
    Reached().clear();
    EXPECT_EQ(Ask(view, request.asking), request.heard);
    EXPECT_EQ(Reached(), request.reaches);
    if (request.notified) {
        ASSERT_TRUE(PumpUntil([&] { return !desktop.Shown().empty(); }));
        const ShownNotification& shown = desktop.Shown()[0];
        EXPECT_EQ(shown.summary, "第3集上线了");
        EXPECT_EQ(shown.body, "今晚八点播出");
        // In the launcher's name, with its icon, from its desktop entry.
        EXPECT_EQ(shown.appName, "Vantelo软件");
        EXPECT_EQ(shown.imagePath, kDesktopEntryId);
        EXPECT_EQ(shown.desktopEntry, kDesktopEntryId);
    }
    PumpFor(std::chrono::milliseconds(500));  // what comes late has come
    EXPECT_EQ(desktop.Shown().size(), request.notified ? 1u : 0u);
    EXPECT_EQ(VisibleWindows(), windows);
    EXPECT_FALSE(DialogOver(view));
    EXPECT_EQ(ErrorOutput::Watched().Since(mark), "");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PagePermissions,
    ::testing::Values(
        Request{"OwnSiteNotification", Where::Box, &kOwnSite, kNotify, "granted granted", true, kNotificationRequest},
        Request{"OwnSiteNotificationInAPageWindow", Where::PageWindow, &kOwnSite, kNotify, "granted granted", true,
                kNotificationRequest},
        // The own host on another port is the own site too. The page processes
        // learn of it as allowed beforehand on the scheme's own port only, so
        // there the page starts from "default", asks, and is allowed.
        Request{"OwnSiteOnAnotherPortNotification", Where::Box, &kOwnSiteOtherPort, kNotify, "default granted", true,
                kNotificationRequest},
        Request{"OwnSiteOnAnotherPortNotificationInAPageWindow", Where::PageWindow, &kOwnSiteOtherPort, kNotify,
                "default granted", true, kNotificationRequest},
        Request{"OtherSiteNotification", Where::Box, &kOtherSite, kNotify, "default denied", false,
                kNotificationRequest},
        Request{"OtherSiteNotificationInAPageWindow", Where::PageWindow, &kOtherSite, kNotify, "default denied", false,
                kNotificationRequest},
        // The engine's capture is off: a page finds no camera, microphone or
        // screen to ask for (no navigator.mediaDevices).
        Request{"Camera", Where::Box, &kOwnSite, kCamera, "TypeError", false, ""},
        Request{"CameraInAPageWindow", Where::PageWindow, &kOwnSite, kCamera, "TypeError", false, ""},
        Request{"Microphone", Where::Box, &kOwnSite, kMicrophone, "TypeError", false, ""},
        Request{"Screen", Where::Box, &kOwnSite, kScreen, "TypeError", false, ""},
        Request{"CameraAskedOfTheLauncher", Where::Box, &kOwnSite, kCamera, "NotAllowedError", false, kMediaRequest,
                true},
        Request{"MicrophoneAskedOfTheLauncher", Where::Box, &kOwnSite, kMicrophone, "NotAllowedError", false,
                kMediaRequest, true},
        Request{"ScreenAskedOfTheLauncher", Where::Box, &kOwnSite, kScreen, "NotAllowedError", false, kMediaRequest,
                true},
        Request{"Location", Where::Box, &kOwnSite,
                "return await new Promise(heard => navigator.geolocation.getCurrentPosition(() => heard('allowed'),"
                "e => heard(e.code === e.PERMISSION_DENIED ? 'PERMISSION_DENIED' : 'error ' + e.code)))",
                "PERMISSION_DENIED", false, "WebKitGeolocationPermissionRequest"},
        Request{"OtherSiteLocation", Where::Box, &kOtherSite,
                "return await new Promise(heard => navigator.geolocation.getCurrentPosition(() => heard('allowed'),"
                "e => heard(e.code === e.PERMISSION_DENIED ? 'PERMISSION_DENIED' : 'error ' + e.code)))",
                "PERMISSION_DENIED", false, "WebKitGeolocationPermissionRequest"}),
    [](const auto& info) { return std::string(info.param.name); });

// A notification the page closes is taken off the desktop.
using PageNotifications = Launcher;

TEST_F(PageNotifications, ClosedByThePageLeaveTheDesktop) {
    ErrorOutput::Watched();
    NotificationServer desktop;
    ContentServer server(80, "listen 127.0.0.2:80;");
    ServeBothSites(server);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    RunScript(BoxView(), "window.shown = new Notification('第3集上线了', {body: '今晚八点播出'}); 0");
    ASSERT_TRUE(PumpUntil([&] { return desktop.Shown().size() == 1; }));
    PumpFor(std::chrono::milliseconds(200));  // the server's number for it is back
    RunScript(BoxView(), "window.shown.close(); 0");
    ASSERT_TRUE(PumpUntil([&] { return desktop.Closed().size() == 1; })) << desktop.Closed().size();
    EXPECT_EQ(desktop.Closed()[0], 1u);  // the server's number for the one it showed
}

// A desktop without a notification server: the page's notification goes
// nowhere, and nothing says so.
TEST_F(PageNotifications, WithNoNotificationServerAreDroppedQuietly) {
    ErrorOutput::Watched();
    NotificationServer desktop;
    desktop.Leave();
    ContentServer server(80, "listen 127.0.0.2:80;");
    ServeBothSites(server);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    const std::size_t mark = ErrorOutput::Watched().Mark();
    EXPECT_EQ(Ask(BoxView(), kNotify), "granted granted");
    PumpFor(std::chrono::seconds(1));
    EXPECT_EQ(ErrorOutput::Watched().Since(mark), "");
}

}  // namespace
}  // namespace vantelo::test
