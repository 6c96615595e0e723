#pragma once
// Content files fetched for MainWindow's handlers: on fetch threads
// (remote/content_fetch.h), the UI thread waiting with its main loop running
// (window/fetch_wait.h), so that the page goes on while the window waits.
#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "remote/fetch_result.h"

namespace vantelo {

// The files in order, one request after another; whatever has not ended by
// `cutAt` ends then. A body that passes `limit` bytes (the files' kind's,
// remote/content_addresses.h) is refused: its result is `tooLarge` with the
// empty body, and no more of it was read than one byte past the limit.
std::vector<FetchResult> FetchFiles(std::vector<std::string> addresses, std::size_t limit,
                                    std::optional<std::chrono::steady_clock::time_point> cutAt = std::nullopt);
FetchResult FetchFile(const std::string& address, std::size_t limit);

// A failure as the engine's errors put it, for the error page to say why;
// the caller frees it.
GError* FetchFailureAsError(FetchFailure failure);
// Whether a file came as a web page (a captive portal's sign-in page, an
// error page): no caption or address file is one, so the network kept it away.
bool CameAsWebPage(const FetchResult& result);
// A web page that came where a file should be, likewise (the error page
// knows it by G_IO_ERROR_INVALID_DATA).
GError* WebPageAnswerAsError();

}  // namespace vantelo
