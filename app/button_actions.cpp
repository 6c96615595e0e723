#include "app/button_actions.h"

#include <string>

#include "partner_forum_address.h"
#include "platform/open_url_externally.h"
#include "remote/bytes_to_text.h"
#include "remote/content_addresses.h"
#include "remote/http_read_file.h"
#include "window/controls.h"
#include "window/live_window.h"

namespace vantelo {

const char* PartnerForumAddress() { return VANTELO_PARTNER_FORUM_ADDRESS; }

namespace {

// The browser is started from MainWindow, whose click asked for it.
GtkWindow* HandOverParent() {
    LiveWindow* live = CurrentWindow();
    return live && live->window ? GTK_WINDOW(live->window) : nullptr;
}

}  // namespace

void LinkButtonClicked(int n) {
    ByteString bytes = HttpReadFile(AddressFileAddress(n).c_str());
    Text text = BytesToText(bytes);
    bytes.Release();
    if (Control* box = FindControl("超文本浏览框1")) WriteAddress(*box, text);
    text.Release();
}

void OnMoreResourcesClicked() {
    ByteString bytes = HttpReadFile(MoreResourcesFileAddress().c_str());
    Text text = BytesToText(bytes);
    bytes.Release();
    OpenUrlExternally(text, HandOverParent());
    text.Release();
}

void OnEditionClicked() { OpenUrlExternally(Text::FromCString(PartnerForumAddress()), HandOverParent()); }

}  // namespace vantelo
