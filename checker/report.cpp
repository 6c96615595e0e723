#include "checker/report.h"

#include <algorithm>

#include "base/json_string.h"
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

std::string TextReport(const std::string& base, const Findings& findings) {
    std::string out;
    for (const ContentFile& file : ContentFiles())
        for (const Finding& f : findings)
            if (f.file == file.path) out += f.file + ": " + NameOf(f.severity) + ": " + f.message + "\n";
    out += base + ": " + Plural(Count(findings, Severity::Error), "error") + ", " +
           Plural(Count(findings, Severity::Warning), "warning") + "\n";
    return out;
}

std::string JsonReport(const std::string& base, const Findings& findings) {
    std::string out = "{\n  \"base\": " + JsonString(base) +
                      ",\n  \"errors\": " + std::to_string(Count(findings, Severity::Error)) +
                      ",\n  \"warnings\": " + std::to_string(Count(findings, Severity::Warning)) + ",\n  \"files\": [";
    bool firstFile = true;
    for (const ContentFile& file : ContentFiles()) {
        out += firstFile ? "\n" : ",\n";
        firstFile = false;
        out += "    {\"file\": " + JsonString(file.path) + ", \"findings\": [";
        bool first = true;
        for (const Finding& f : findings) {
            if (f.file != file.path) continue;
            out += first ? "\n" : ",\n";
            first = false;
            out += "      {\"severity\": " + JsonString(NameOf(f.severity)) +
                   ", \"message\": " + JsonString(f.message) + "}";
        }
        out += first ? "]}" : "\n    ]}";
    }
    return out + "\n  ]\n}\n";
}

}  // namespace vantelo
