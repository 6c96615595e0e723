#include "base/web_scheme.h"

#include <strings.h>

namespace vantelo {

bool IsWebScheme(std::string_view scheme) {
    return (scheme.size() == 4 && strncasecmp(scheme.data(), "http", 4) == 0) ||
           (scheme.size() == 5 && strncasecmp(scheme.data(), "https", 5) == 0);
}

}  // namespace vantelo
