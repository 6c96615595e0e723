#include "checker/address_answers.h"

#include <string>
#include <vector>

#include "base/web_scheme.h"
#include "checker/file_findings.h"
#include "remote/address_probe.h"

namespace vantelo {
namespace {

const char* Why(FetchFailure failure) {
    switch (failure) {
        case FetchFailure::NameNotFound: return "its host name is not found";
        case FetchFailure::Refused: return "its host refuses the connection";
        case FetchFailure::Unreachable: return "its host cannot be reached";
        case FetchFailure::TimedOut: return "no answer within 5 seconds";
        case FetchFailure::Insecure: return "no secure connection could be made";
        case FetchFailure::NotFetchable: return "it is not an address a browser can ask for";
        case FetchFailure::Closed:
        case FetchFailure::None: break;
    }
    return "the connection ended without an answer";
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
    const std::vector<ProbeResult> answers = ProbeAddresses(addresses, kAnswerTimeout);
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
    }
    return out;
}

}  // namespace vantelo
