#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/web_scheme.h"

// The scheme an address from the content server is judged by is the one a
// browser's address parser would act on: lower case letters, digits, + - .,
// starting with a letter; and an address it calls http or https reads so once
// blanks around it and tabs and line breaks inside it are set aside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::string scheme = vantelo::SchemeOf(address);
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = scheme[i];
        const bool letter = c >= 'a' && c <= 'z';
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) std::abort();
    }
    if (vantelo::IsWebScheme(scheme)) {
        std::string cleaned;
        std::size_t start = 0;
        while (start < address.size() && static_cast<unsigned char>(address[start]) <= 0x20) ++start;
        for (std::size_t i = start; i < address.size(); ++i)
            if (address[i] != '\t' && address[i] != '\n' && address[i] != '\r') cleaned += address[i];
        std::string lower;
        for (char c : cleaned.substr(0, scheme.size() + 1))
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower != scheme + ":") std::abort();
    }
    return 0;
}
