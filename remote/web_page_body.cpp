#include "remote/web_page_body.h"

#include <glib.h>

#include <cstring>

namespace vantelo {

bool IsWebPageBody(const char* bytes, std::size_t length) {
    std::size_t at = 0;
    if (length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) at = 3;
    while (at < length && g_ascii_isspace(bytes[at])) ++at;
    static const char* const kStarts[] = {"<!doctype", "<html", "<head", "<body", "<title", "<meta", "<script"};
    for (const char* start : kStarts) {
        const std::size_t n = std::strlen(start);
        if (length - at >= n && g_ascii_strncasecmp(bytes + at, start, n) == 0) {
            // The tag's name ends there: "<htmlx" is no html tag.
            const char next = length - at > n ? bytes[at + n] : '\0';
            if (next == '\0' || next == '>' || next == '/' || g_ascii_isspace(next)) return true;
        }
    }
    return false;
}

}  // namespace vantelo
