#pragma once
// The built checker run as the staff run it, and the content sets it is run on:
// the project's sample content with the clean set's files over it, then the
// named set's (tests/checker/content-sets/NAME; a REMOVE file there lists paths
// the set leaves out). "@BASE@" in an address file becomes the server's address.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantelo::test {

struct CheckRun {
    int status = -1;  // the exit status; -1 when it did not end by itself
    std::string output;
    std::string errors;
};

// `environment`: variables set, or removed where there is no value, on top of the test's own.
CheckRun RunChecker(const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {});

// One finding of a JSON report (--json), as a publishing script reads it.
struct ReportedFinding {
    std::string file, severity, kind, message;
};
// Every finding of `json`, file by file; none when it is no report.
std::vector<ReportedFinding> JsonFindings(const std::string& json);

// Every file of the set by its path ("/eyy/1.txt").
std::map<std::string, std::string> ContentSetFiles(const std::string& set, const std::string& base);
// The project's sample content alone, as scripts/run serves it.
std::map<std::string, std::string> SampleContentFiles(const std::string& base);

}  // namespace vantelo::test
