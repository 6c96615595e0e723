#pragma once
// Engine workaround: a page's start that the network layer ends as "cancelled"
// (G_IO_ERROR_CANCELLED) with nobody having cancelled it. A click on a link to
// a site whose certificate is refused now and then ends so, without the
// certificate's reasons. Asked for once more, the page gets its real answer;
// a secure page cut off again is named a certificate problem.
//
// Seen on: WebKitGTK 2.50.6 (Debian 12's webkit2gtk-4.1), now and then on a
// click to a site whose certificate is refused.
// Upstream: no report found (bugs.webkit.org and WebKit's pull requests
// searched for the cancelled start of a load with TLS errors).
// Remove when: such a click always ends in load-failed-with-tls-errors: drop
// the retry and run the self-signed certificate case of
// tests/web/error_page_test.cpp under `stress-ng --cpu 2` a few dozen times.
#include <webkit2/webkit2.h>

#include <string>

namespace vantelo {

class CutOffSecureStart {
public:
    enum class Outcome {
        NotCutOff,      // not this case: the failure is shown for what it is
        AskedAgain,     // the page was asked for once more; nothing to show yet
        SecureRefused,  // cut off again: a secure site whose certificate was refused
    };
    // A failed load of `address` in `view` at `event` with `error`.
    Outcome OnFailure(WebKitWebView* view, WebKitLoadEvent event, const std::string& address, const GError* error);
    // A page was shown: a later cut-off start may be asked for again.
    void Committed() { askedAgain_.clear(); }

private:
    std::string askedAgain_;  // the address last asked for again
};

}  // namespace vantelo
