#include "platform/external_address.h"

#include "base/web_scheme.h"

namespace vantelo {

bool MayOpenExternally(std::string_view address) {
    const std::size_t colon = address.find(':');
    return colon != std::string_view::npos && IsWebScheme(address.substr(0, colon));
}

}  // namespace vantelo
