#include "remote/proxy_for.h"

#include <gio/gio.h>

#include <optional>
#include <string_view>

namespace vantelo {
namespace {

// One of GIO's proxy URIs in the form libcurl takes; nothing when libcurl has
// no such proxy. GIO's SOCKS 5 and 4a proxies send the host name to the proxy,
// which looks it up: libcurl's socks5h and socks4a. A bare "socks://" is GIO's
// "any SOCKS" (its modules offer it as socks5, socks4a and socks4, in that
// order), where libcurl would read SOCKS 4: it is taken as GIO's first.
std::optional<std::string> AsCurlProxy(std::string_view uri) {
    const std::size_t end = uri.find("://");
    if (end == std::string_view::npos) return std::nullopt;
    std::string scheme(uri.substr(0, end));
    for (char& ch : scheme) ch = static_cast<char>(g_ascii_tolower(ch));
    const std::string_view rest = uri.substr(end + 3);
    if (scheme == "direct") return std::string();
    if (scheme == "http" || scheme == "https" || scheme == "socks4a" || scheme == "socks4")
        return scheme + "://" + std::string(rest);
    if (scheme == "socks" || scheme == "socks5") return "socks5h://" + std::string(rest);
    return std::nullopt;
}

// libcurl adds "Proxy-Connection: Keep-Alive" to a request through an HTTP
// proxy; the fetches keep no connection, so they send the server's request as
// it is, its request line alone in the proxy's form.
curl_slist* ProxyHeaders() {
    static curl_slist* const headers = curl_slist_append(nullptr, "Proxy-Connection:");
    return headers;
}

}  // namespace

std::string ProxyFor(const std::string& address) {
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(), address.c_str(), nullptr, &error);
    if (!proxies) {
        g_debug("no proxy known for %s, going direct: %s", address.c_str(), error ? error->message : "");
        g_clear_error(&error);
        return "";
    }
    std::string way;
    for (gchar** proxy = proxies; *proxy; ++proxy) {
        if (std::optional<std::string> usable = AsCurlProxy(*proxy)) {
            way = std::move(*usable);
            break;
        }
    }
    g_strfreev(proxies);
    g_debug("%s goes %s%s", address.c_str(), way.empty() ? "direct" : "through ", way.c_str());
    return way;
}

void UseDesktopProxy(CURL* c, CURLU* url) {
    char* address = nullptr;
    const std::string proxy = curl_url_get(url, CURLUPART_URL, &address, 0) == CURLUE_OK ? ProxyFor(address) : "";
    curl_free(address);
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    curl_easy_setopt(c, CURLOPT_PROXYHEADER, ProxyHeaders());
}

}  // namespace vantelo
