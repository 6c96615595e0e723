#pragma once
// A page that never gives its process back (an endless script) would hold the
// box: a navigation the user asks for would wait behind it for ever. After
// such a navigation starts, the page is asked a trivial question; when it has
// neither answered nor given way to the new page within a short while, its
// process is ended and the navigation made again in a fresh one.
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace vantelo {

inline constexpr std::chrono::milliseconds kPageAnswerTime{1500};

// Called right after a navigation to `address` the user asked for has started.
void EndPageIfItDoesNotAnswer(WebKitWebView* view, const std::string& address);

}  // namespace vantelo
