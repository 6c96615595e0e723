#pragma once
// A text as a double-quoted JSON string, which a script reads as well: UTF-8
// passes as it is, and what would end or bend the string is escaped. One
// escaper, for the checker's JSON and for the scripts of the launcher's own
// pages.
#include <string>
#include <string_view>

namespace vantelo {

// The quote and the backslash escaped by a backslash, control characters as \uXXXX.
std::string JsonString(std::string_view text);
// Also safe inside an HTML page's script: the quotes, the backslash, < > &,
// control characters and the line ends U+2028 and U+2029 all as \uXXXX, so
// that nothing in it can close the script or its string.
std::string ScriptString(std::string_view text);

}  // namespace vantelo
