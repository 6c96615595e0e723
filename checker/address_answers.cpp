#include "checker/address_answers.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/web_scheme.h"
#include "checker/file_findings.h"
#include "remote/address_probe.h"

namespace vantelo {
namespace {

std::string Why(FetchFailure failure) {
    switch (failure) {
        case FetchFailure::NameNotFound: return "its host name is not found";
        case FetchFailure::Refused: return "its host refuses the connection";
        case FetchFailure::Unreachable: return "its host cannot be reached";
        case FetchFailure::TimedOut: return "no answer within " + std::to_string(kAnswerTimeout.count()) + " seconds";
        case FetchFailure::Insecure: return "no secure connection could be made";
        case FetchFailure::NotFetchable: return "it is not an address a browser can ask for";
        case FetchFailure::Closed:
        case FetchFailure::None: break;
    }
    return "the connection ended without an answer";
}

struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFreeDeleter>;

// The address as the box asks for it: a host name written in another script
// (影视.测试) goes out in its ASCII form (xn--…), as the engine sends it; the
// rest of the address goes as it is. A host that has no such form is left as
// it is, for the probe to refuse.
std::string AskedAs(const std::string& address) {
    const std::size_t slashes = address.find("://");
    if (slashes == std::string::npos) return address;
    const std::size_t from = slashes + 3;
    const std::size_t to = std::min(address.find_first_of("/?#", from), address.size());
    const std::string_view authority(address.data() + from, to - from);
    const std::size_t at = authority.rfind('@');
    const std::size_t hostFrom = at == std::string_view::npos ? 0 : at + 1;
    if (hostFrom < authority.size() && authority[hostFrom] == '[') return address;  // an IPv6 address
    const std::size_t hostTo = std::min(authority.find(':', hostFrom), authority.size());
    const std::string host(authority.substr(hostFrom, hostTo - hostFrom));
    // The engine takes a host's escapes (%E5%BD%B1) as the bytes they stand for.
    if (!g_hostname_is_non_ascii(host.c_str()) && host.find('%') == std::string::npos) return address;
    const GChars unescaped(g_uri_unescape_string(host.c_str(), nullptr));
    const GChars ascii(unescaped ? g_hostname_to_ascii(unescaped.get()) : nullptr);
    if (!ascii) return address;
    return address.substr(0, from + hostFrom) + ascii.get() + address.substr(from + hostTo);
}

}  // namespace

Findings AddressAnswerFindings(const ContentSet& set) {
    std::vector<const ReadFile*> files;
    std::vector<std::string> addresses;
    for (const ReadFile& read : set.files) {
        std::string address = AddressToAsk(read);
        if (address.empty()) continue;
        files.push_back(&read);
        addresses.push_back(std::move(address));
    }
    // Messages name each address as its file holds it; the probe asks for it as the box does.
    std::vector<std::string> asked;
    for (const std::string& address : addresses) asked.push_back(AskedAs(address));
    const std::vector<ProbeResult> answers = ProbeAddresses(asked, kAnswerTimeout);
    Findings out;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const ProbeResult& answer = answers[i];
        const std::string path = files[i]->file->path;
        const std::string scheme = SchemeOf(answer.location);
        if (answer.status == 0)
            out.push_back({path, Severity::Error, "address-no-answer",
                           addresses[i] + " does not answer: " + Why(answer.failure)});
        else if (answer.tooManyRedirects)
            out.push_back({path, Severity::Error, "address-redirect-loop",
                           addresses[i] + " redirects more than " + std::to_string(kProbeRedirects) +
                               " times (a loop?): the box shows an error page"});
        else if (answer.status >= 300 && answer.status < 400 && !scheme.empty() && !IsWebScheme(scheme))
            // The box goes to http and https only, wherever a redirect points.
            out.push_back({path, Severity::Error, "address-redirect-refused",
                           addresses[i] + " redirects to " + answer.location +
                               ", not an http or https address: the box does not go there"});
        else if (answer.status >= 300 && answer.status < 400 && answer.location.empty())
            out.push_back({path, Severity::Error, "address-redirect-without-location",
                           addresses[i] + " answers " + std::to_string(answer.status) +
                               " without a Location to go to: the box shows a blank page"});
        else if (answer.status >= 300 && answer.status < 400)
            out.push_back({path, Severity::Error, "address-redirect-not-followed",
                           addresses[i] + " answers " + std::to_string(answer.status) + ", a redirect to " +
                               answer.location + " that is not followed"});
        else if (answer.status < 200 || answer.status >= 400)
            out.push_back(
                {path, Severity::Error, "address-status", addresses[i] + " answers " + std::to_string(answer.status)});
        if (answer.status != 0 && answer.took > kSlowAnswer)
            out.push_back(
                {path, Severity::Warning, "address-slow",
                 addresses[i] + " answers in " + SecondsText(answer.took) + " s: users wait that long after a click"});
    }
    return out;
}

}  // namespace vantelo
