#include "checker/report.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "base/json_string.h"
#include "checker/file_findings.h"
#include "remote/content_addresses.h"

namespace vantelo {
namespace {

const char* NameOf(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

std::size_t Count(const Findings& findings, Severity severity) {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.severity == severity; }));
}

std::string Plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const gunichar c =
            g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(std::min<std::size_t>(text.size() - i, 6)));
        char escaped[16];
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += escaped;
            ++i;
            continue;
        }
        const std::size_t length =
            c < 0x80 ? 1 : static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[i])]);
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if ((c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text.data() + i, length);
        }
        i += length;
    }
    return out;
}

std::string TextReport(const std::string& base, const Findings& findings) {
    std::string out;
    for (const ContentFile& file : ContentFiles())
        for (const Finding& f : findings)
            if (f.file == file.path) out += f.file + ": " + NameOf(f.severity) + ": " + Printable(f.message) + "\n";
    out += Printable(base) + ": " + Plural(Count(findings, Severity::Error), "error") + ", " +
           Plural(Count(findings, Severity::Warning), "warning") + "\n";
    return out;
}

std::string JsonReport(const ContentSet& set, const Findings& findings) {
    std::string out = "{\n  \"base\": " + JsonString(Printable(set.base)) +
                      ",\n  \"errors\": " + std::to_string(Count(findings, Severity::Error)) +
                      ",\n  \"warnings\": " + std::to_string(Count(findings, Severity::Warning)) + ",\n  \"files\": [";
    bool firstFile = true;
    for (const ReadFile& read : set.files) {
        const std::string path = read.file->path;
        out += firstFile ? "\n" : ",\n";
        firstFile = false;
        out += "    {\"file\": " + JsonString(path) + ", \"found\": " + (read.found ? "true" : "false") +
               ", \"text\": " + (read.found ? JsonString(LauncherText(read)) : std::string("null")) +
               ", \"findings\": [";
        bool first = true;
        for (const Finding& f : findings) {
            if (f.file != path) continue;
            out += first ? "\n" : ",\n";
            first = false;
            out += "      {\"severity\": " + JsonString(NameOf(f.severity)) + ", \"kind\": " + JsonString(f.kind) +
                   ", \"message\": " + JsonString(Printable(f.message)) + "}";
        }
        out += first ? "]}" : "\n    ]}";
    }
    return out + "\n  ]\n}\n";
}

std::string JsonError(const std::string& base, const std::string& why) {
    return "{\n  \"base\": " + JsonString(Printable(base)) + ",\n  \"error\": " + JsonString(Printable(why)) + "\n}\n";
}

}  // namespace vantelo
