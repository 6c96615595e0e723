#include "base/json_string.h"

#include <cstdio>

namespace vantelo {
namespace {

void AppendEscaped(std::string& out, unsigned c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
    out += escaped;
}

// The code point of the two- or three-byte UTF-8 sequence at text[i] when it
// is one that may not pass as it is: a C1 control (which a terminal may take
// as the start of a command), a mark that turns the direction of what
// follows, or a line or paragraph separator (a line end in a script); 0
// otherwise, with nothing read.
unsigned Unsafe(std::string_view text, std::size_t i, std::size_t* length) {
    auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    if (at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F) {
        *length = 2;
        return at(1);
    }
    if (at(0) == 0xE2 && (at(1) == 0x80 || at(1) == 0x81) && at(2) >= 0x80 && at(2) <= 0xBF) {
        const unsigned c = 0x2000 + ((at(1) & 0x3F) << 6) + (at(2) & 0x3F);
        if ((c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
            *length = 3;
            return c;
        }
    }
    return 0;
}

// `forScript`: the stricter escapes of ScriptString.
std::string Quoted(std::string_view text, bool forScript) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (const unsigned unsafe = Unsafe(text, i, &length)) {
            AppendEscaped(out, unsafe);
            i += length - 1;
            continue;
        }
        const bool special = c == '"' || c == '\\';
        if (c < 0x20 || c == 0x7F || (forScript && (special || c == '<' || c == '>' || c == '&' || c == '\''))) {
            AppendEscaped(out, c);
        } else if (special) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string JsonString(std::string_view text) { return Quoted(text, false); }

std::string ScriptString(std::string_view text) { return Quoted(text, true); }

}  // namespace vantelo
