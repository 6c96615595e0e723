#pragma once
// A text as a double-quoted JSON string, which a script reads as well: UTF-8
// passes as it is, and what would end or bend the string is escaped. One
// escaper, for the checker's JSON and for the scripts of the launcher's own
// pages.
#include <string>
#include <string_view>

namespace vantelo {

// The quote and the backslash escaped by a backslash; control characters (C0,
// DEL and C1), the marks that turn a text's direction and the line and
// paragraph separators as \uXXXX, so that the string reaches a terminal or a
// script as the same characters and moves or hides nothing around it.
std::string JsonString(std::string_view text);
// Also safe inside an HTML page's script: the quotes, the backslash and < > &
// as \uXXXX too, so that nothing in it can close the script or its string.
std::string ScriptString(std::string_view text);

}  // namespace vantelo
