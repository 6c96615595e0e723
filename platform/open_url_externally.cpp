#include "platform/open_url_externally.h"

#include "base/code_page_936.h"
#include "platform/default_handler.h"
#include "platform/external_address.h"

namespace vantelo {

void OpenUrlExternally(const Text& url, GtkWindow* parent) {
    const std::string address = DecodeCodePage936(url.c_str(), url.length());
    if (!MayOpenExternally(address)) return;  // silently, as a failed hand-over would be
    OpenWithDefaultHandler(address.c_str(), parent);
}

}  // namespace vantelo
