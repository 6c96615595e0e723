#include "web/workarounds/cut_off_secure_start.h"

namespace vantelo {

CutOffSecureStart::Outcome CutOffSecureStart::OnFailure(WebKitWebView* view, WebKitLoadEvent event,
                                                        const std::string& address, const GError* error) {
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return Outcome::NotCutOff;
    if (event == WEBKIT_LOAD_STARTED && askedAgain_ != address) {
        askedAgain_ = address;
        webkit_web_view_load_uri(view, address.c_str());
        return Outcome::AskedAgain;
    }
    if (g_str_has_prefix(address.c_str(), "https:")) return Outcome::SecureRefused;
    return Outcome::NotCutOff;
}

}  // namespace vantelo
