#pragma once
// The text of the launcher's own page for a page that could not be shown: in
// the desktop's language, with the address and the reason in plain words, laid
// out clear of the BrowserBox's overhang, and (unless the address is refused) a
// button that loads the address again. The view's navigation shows it
// (web/view_navigation.h).
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/desktop_language.h"

namespace vantelo {

// The text as HTML shows it literally: & < > " ' escaped.
std::string EscapeHtml(std::string_view text);

// Why a navigation failed, in plain words.
std::string ReasonForLoadError(UiLanguage language, const GError* error);
// Whether asking again can end otherwise: not for an address of a kind or on
// a port the box never opens.
bool RetryCanSucceed(const GError* error);
// Whether the network kept the page away (none there, no way to the host, a
// name that does not resolve, no answer), not the site.
bool CausedByTheNetwork(const GError* error);
// Why a site's certificate was refused, from the flags the check gave.
std::string ReasonForCertificate(UiLanguage language, GTlsCertificateFlags flags);
// A secure page whose start the network layer ended as "cancelled", twice:
// a certificate refused without its reasons, most likely.
std::string ReasonForCutOffSecureLoad(UiLanguage language);
// Why the page went away: its process ended (a crash, or too much memory).
std::string ReasonForEndedPage(UiLanguage language, WebKitWebProcessTerminationReason reason);
// Why the address to show could not be had: `error` says why its file could
// not be fetched (G_IO_ERROR_INVALID_DATA: a web page came in its place).
std::string ReasonForUnfetchedAddress(UiLanguage language, const GError* error);
// An address file larger than the launcher reads (`limit` bytes).
std::string ReasonForTooLargeAddressFile(UiLanguage language, std::size_t limit);
// An address of a kind the box does not open (not http or https).
std::string ReasonForRefusedAddress(UiLanguage language);
// An address on a port the engine never connects to (mail, file sharing and
// the like), which a page could misuse.
std::string ReasonForRefusedPort(UiLanguage language);

// How much of the failing address the page shows; the rest stands as "…".
inline constexpr std::size_t kMostShownAddressBytes = 2000;
std::string ShownAddress(std::string_view address);
// With `retry`, a button that loads the address again.
std::string ErrorPageHtml(UiLanguage language, std::string_view address, std::string_view reason, bool retry = true);

}  // namespace vantelo
