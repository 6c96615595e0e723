#pragma once
// The way out to an address that the desktop names: the proxy GIO's default
// resolver gives for it, the same the web view's engine asks, so that the
// content fetches and the box go out the same way (through GNOME's proxy
// settings, a PAC file, or HTTP_PROXY in either case).
#include <curl/curl.h>

#include <string>

namespace vantelo {

// The proxy for `address` as libcurl takes it in CURLOPT_PROXY
// ("http://host:port", "socks5h://host:port", ...), or "" to go direct: when
// the desktop says direct, names no proxy libcurl can use, or cannot be asked.
// It may block (a PAC file is fetched and run): never call it on the UI thread.
std::string ProxyFor(const std::string& address);

// Sets the proxy of `c`'s request for `url` to ProxyFor's answer, and nothing
// else decides: neither libcurl's own reading of the environment (which knows
// only lower-case http_proxy) nor no_proxy.
void UseDesktopProxy(CURL* c, CURLU* url);

}  // namespace vantelo
