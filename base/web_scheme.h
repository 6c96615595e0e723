#pragma once
// The schemes of the web, the only ones the program fetches or hands to the
// desktop: http and https, in either case.
#include <string_view>

namespace vantelo {

bool IsWebScheme(std::string_view scheme);

}  // namespace vantelo
