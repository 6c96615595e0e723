#include "base/json_string.h"

#include <cstdio>

namespace vantelo {
namespace {

void AppendEscaped(std::string& out, unsigned c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
    out += escaped;
}

// `forScript`: the stricter escapes of ScriptString.
std::string Quoted(std::string_view text, bool forScript) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // U+2028 and U+2029 end a line inside a script string.
        if (forScript && c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            AppendEscaped(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
            i += 2;
            continue;
        }
        const bool special = c == '"' || c == '\\';
        if (c < 0x20 || (forScript && (special || c == '<' || c == '>' || c == '&' || c == '\'' || c == 0x7F))) {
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
