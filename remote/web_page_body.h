#pragma once
// What a network that keeps the content server away answers in a content
// file's place: a web page (a captive portal's sign-in page, a proxy's or a
// hotel's notice), or the server's own page for an error. No caption or
// address file is one, so none is written on a button or sent to the box.
#include <cstddef>

namespace vantelo {

// Whether the bytes are an HTML document: after blanks (and a UTF-8
// byte-order mark), a doctype or one of the tags a page starts with.
bool IsWebPageBody(const char* bytes, std::size_t length);

}  // namespace vantelo
