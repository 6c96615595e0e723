#include "app/button_actions.h"

#include <string>

#include "app/main_window_controls.h"
#include "app/window_fetch.h"
#include "partner_forum_address.h"
#include "platform/open_url_externally.h"
#include "remote/bytes_to_text.h"
#include "remote/content_addresses.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo {

const char* PartnerForumAddress() { return VANTELO_PARTNER_FORUM_ADDRESS; }

namespace {

// The browser is started from MainWindow, whose click asked for it.
GtkWindow* HandOverParent() {
    const MainWindow* window = CurrentWindow();
    return window && window->window() ? GTK_WINDOW(window->window()) : nullptr;
}

constexpr Handler kLinkHandlers[] = {OnLinkButtonClicked<1>, OnLinkButtonClicked<2>, OnLinkButtonClicked<3>,
                                     OnLinkButtonClicked<4>, OnLinkButtonClicked<5>};

}  // namespace

void LinkButtonClicked(int n) {
    const std::string file = AddressFileAddress(n);
    FetchResult result = FetchFile(file, kAddressLimit);
    Control* box = LoadedControls().browserBox;
    if (!box) return;
    if (result.tooLarge) {
        // No address is that long: the box says so, with no retry (the file
        // would be as large again); a reload still runs this click.
        if (box->browser)
            box->browser->ShowTooLargeAddressFile(file, kAddressLimit, [n] { RaiseEvent(kLinkHandlers[n - 1]); });
        return;
    }
    // A web page where the address should be (a captive portal's sign-in
    // page, an error page) is never an address: the network kept it away.
    const bool webPage = CameAsWebPage(result);
    if (FailedForTheNetwork(result.failure) || webPage) {
        // Not a blank page: the box says what could not be had, and why, and
        // its retry is this click again.
        if (box->browser) {
            GError* why = webPage ? WebPageAnswerAsError() : FetchFailureAsError(result.failure);
            box->browser->ShowUnfetchedAddress(file, why, [n] { RaiseEvent(kLinkHandlers[n - 1]); });
            g_error_free(why);
        }
        return;
    }
    Text text = BytesToText(result.body);
    result.body.Release();
    WriteAddress(*box, text);
    text.Release();
}

void OnMoreResourcesClicked() {
    // One too large comes as the empty text, which opens nothing, as a failed fetch's.
    FetchResult result = FetchFile(MoreResourcesFileAddress(), kAddressLimit);
    Text text = BytesToText(result.body);
    result.body.Release();
    OpenUrlExternally(text, HandOverParent());
    text.Release();
}

void OnEditionClicked() { OpenUrlExternally(Text::FromCString(PartnerForumAddress()), HandOverParent()); }

}  // namespace vantelo
