#include "base/web_scheme.h"

#include <strings.h>

namespace vantelo {

bool IsWebScheme(std::string_view scheme) {
    return (scheme.size() == 4 && strncasecmp(scheme.data(), "http", 4) == 0) ||
           (scheme.size() == 5 && strncasecmp(scheme.data(), "https", 5) == 0);
}

std::string SchemeOf(std::string_view address) {
    while (!address.empty() && static_cast<unsigned char>(address.front()) <= 0x20) address.remove_prefix(1);
    std::string scheme;
    for (char c : address) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (c == ':') return scheme;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(other && !scheme.empty())) return std::string();
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return std::string();
}

}  // namespace vantelo
