// The content fetches and the checker's probe go out the way the desktop
// names, as the web view does: through the proxy GIO's default resolver gives
// for the address, or direct. One row a way of naming the proxy; each row runs
// in a process of its own, so its environment is in place before GIO first
// looks at it.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "remote/address_probe.h"
#include "remote/content_addresses.h"
#include "remote/http_read_file.h"
#include "tests/support/scripted_server.h"

namespace vantelo::test {
namespace {

std::string Body(const ByteString& b) { return std::string(b.data() ? b.data() : "", b.size()); }

// No proxy named anywhere: each row names its own.
void ForgetProxies() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY", "GIO_USE_PROXY_RESOLVER", "XDG_CURRENT_DESKTOP"})
        unsetenv(name);
}

// GNOME's proxy settings, as its control centre writes them: manual, the HTTP
// proxy on loopback. The settings stay in the process (GSETTINGS_BACKEND=memory,
// set for every test). GIO asks GNOME's settings only on a GNOME desktop.
void GnomeManualProxy(int port, bool clearIgnoreHosts) {
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    setenv("GIO_USE_PROXY_RESOLVER", "gnome", 1);
    GSettings* proxy = g_settings_new("org.gnome.system.proxy");
    GSettings* http = g_settings_new("org.gnome.system.proxy.http");
    g_settings_set_string(proxy, "mode", "manual");
    if (clearIgnoreHosts) {
        const gchar* none[] = {nullptr};
        g_settings_set_strv(proxy, "ignore-hosts", none);
    }
    g_settings_set_string(http, "host", "127.0.0.1");
    g_settings_set_int(http, "port", port);
    g_object_unref(http);
    g_object_unref(proxy);
}

struct DesktopCase {
    const char* name;
    std::function<void(int proxyPort)> nameProxy;
    bool throughProxy;  // as GIO answers for a loopback address, and so the web view goes
};
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }

std::string ProxyAt(int port) { return "http://127.0.0.1:" + std::to_string(port); }

class DesktopProxy : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopProxy, FetchAndProbeGoTheWayTheDesktopNames) {
    const DesktopCase& c = GetParam();
    ScriptedServer proxy(
        [](int fd, const std::string&) { ScriptedServer::Send(fd, Reply("200 OK", "", "from the proxy")); });
    ScriptedServer server(
        [](int fd, const std::string&) { ScriptedServer::Send(fd, Reply("200 OK", "", "from the server")); });
    ForgetProxies();
    c.nameProxy(proxy.port());

    const std::string address = server.Address("/f.txt");
    const std::string body = Body(HttpReadFile(address.c_str(), kAddressLimit));
    const std::vector<ProbeResult> probed = ProbeAddresses({address}, std::chrono::seconds(10));
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].status, 200) << "the checker's probe of " << address << " had no answer";

    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    const std::string fetchRequest = "Host: " + host +
                                     "\r\n"
                                     "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                                     "Accept: */*\r\n"
                                     "\r\n";
    if (c.throughProxy) {
        EXPECT_EQ(body, "from the proxy")
            << "the fetch of " << address << " went direct, where the web view goes through the proxy";
        EXPECT_TRUE(server.Requests().empty()) << "the server was asked directly: " << server.Requests()[0];
        ASSERT_EQ(proxy.Requests().size(), 2u) << "the proxy was not asked for both the fetch and the probe";
        EXPECT_EQ(proxy.Requests()[0], "GET http://" + host + "/f.txt HTTP/1.0\r\n" + fetchRequest);
        EXPECT_TRUE(proxy.Requests()[1].starts_with("GET http://" + host + "/f.txt HTTP/1.1\r\n"))
            << "the probe asked the proxy " << proxy.Requests()[1];
    } else {
        EXPECT_EQ(body, "from the server")
            << "the fetch of " << address << " went through the proxy, where the web view goes direct";
        EXPECT_TRUE(proxy.Requests().empty()) << "the proxy was asked: " << proxy.Requests()[0];
        ASSERT_EQ(server.Requests().size(), 2u) << "the server was not asked for both the fetch and the probe";
        EXPECT_EQ(server.Requests()[0], "GET /f.txt HTTP/1.0\r\n" + fetchRequest);
        EXPECT_TRUE(server.Requests()[1].starts_with("GET /f.txt HTTP/1.1\r\n"))
            << "the probe asked the server " << server.Requests()[1];
    }
}

// What GIO answers for a loopback address, found by running: with HTTP_PROXY
// or http_proxy alone (libproxy's answer; GNOME's module is not asked off a
// GNOME desktop), the proxy, unless no_proxy names the host; with GNOME's
// settings (GNOME's module, which reads no environment), the proxy once
// ignore-hosts no longer holds 127.0.0.0/8, its default.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopProxy, ::testing::Values(
    DesktopCase{"upper_case_HTTP_PROXY_only", [](int p) { setenv("HTTP_PROXY", ProxyAt(p).c_str(), 1); }, true},
    DesktopCase{"lower_case_http_proxy", [](int p) { setenv("http_proxy", ProxyAt(p).c_str(), 1); }, true},
    DesktopCase{"gnome_manual_ignoring_no_host", [](int p) { GnomeManualProxy(p, true); }, true},
    DesktopCase{"gnome_manual_default_ignore_hosts_and_http_proxy", [](int p) {
        GnomeManualProxy(p, false);
        setenv("http_proxy", ProxyAt(p).c_str(), 1);  // on GNOME, its settings rule
    }, false},
    DesktopCase{"HTTP_PROXY_with_no_proxy_naming_the_host", [](int p) {
        setenv("HTTP_PROXY", ProxyAt(p).c_str(), 1);
        setenv("no_proxy", "127.0.0.1", 1);
    }, false},
    DesktopCase{"no_proxy_anywhere", [](int) {}, false}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace vantelo::test
