#pragma once
// The schemes of the web, the only ones the program fetches or hands to the
// desktop: http and https, in either case.
#include <string>
#include <string_view>

namespace vantelo {

bool IsWebScheme(std::string_view scheme);

// The scheme of `address` as a web engine's address parser finds it: blanks
// and control characters around the address, and tabs and line breaks
// anywhere in it, are not part of it. Lower case; empty when the address
// starts with no scheme.
std::string SchemeOf(std::string_view address);

}  // namespace vantelo
