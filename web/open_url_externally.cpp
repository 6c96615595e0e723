#include "web/open_url_externally.h"

#include "remote/code_page_936.h"
#include "web/external_address.h"

namespace vantelo {

void OpenUrlExternally(const Text& url, GtkWindow* parent) {
    const std::string address = DecodeCodePage936(url.c_str(), url.length());
    if (!MayOpenExternally(address)) return;  // silently, as a failed hand-over would be
    // Started on the window's screen with the click's time as its activation, so
    // the browser comes to the front; it runs on its own, and a failure is not
    // looked at.
    gtk_show_uri_on_window(parent, address.c_str(), gtk_get_current_event_time(), nullptr);
}

}  // namespace vantelo
