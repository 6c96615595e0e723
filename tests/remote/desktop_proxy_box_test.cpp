// The box and a content fetch under the same proxy setting take the same way
// out: the web view's engine asks GIO's default resolver in a process of its
// own, which inherits the launcher's environment (GNOME's settings in this
// test's memory would not reach it, HTTP_PROXY does).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remote/content_addresses.h"
#include "remote/http_read_file.h"
#include "tests/support/content_server.h"
#include "tests/support/page.h"
#include "tests/support/scripted_server.h"

namespace vantelo::test {
namespace {

bool Asked(const ScriptedServer& server, const std::string& requestLine) {
    const std::vector<std::string> requests = server.Requests();
    return std::any_of(requests.begin(), requests.end(),
                       [&](const std::string& r) { return r.starts_with(requestLine + "\r\n"); });
}

TEST(DesktopProxyBox, TheBoxAndAFetchGoThroughTheProxyHttpProxyNames) {
    ScriptedServer proxy([](int fd, const std::string&) {
        ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n", HtmlPage("Through the proxy")));
    });
    ContentServer server;
    server.Put("/index.html", HtmlPage("Home"));
    server.Put("/f.txt", "from the server");
    server.Start();
    unsetenv("http_proxy");
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    setenv("HTTP_PROXY", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);

    ASSERT_TRUE(LoadLauncherShowing("Through the proxy"))
        << "the box showed \"" << Title(BoxView()) << "\", not the proxy's page";
    EXPECT_TRUE(Asked(proxy, "GET http://127.0.0.1/ HTTP/1.1")) << "the box's home page did not go through the proxy";
    const ByteString body = HttpReadFile("http://127.0.0.1/f.txt", kAddressLimit);
    EXPECT_EQ(std::string(body.data() ? body.data() : "", body.size()), HtmlPage("Through the proxy"))
        << "the box went through the proxy, the fetch direct";
    EXPECT_TRUE(Asked(proxy, "GET http://127.0.0.1/f.txt HTTP/1.0")) << "the fetch did not go through the proxy";
    EXPECT_EQ(server.Count("GET /f.txt "), 0) << "the content server was asked for the file directly";
}

}  // namespace
}  // namespace vantelo::test
