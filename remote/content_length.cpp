#include "remote/content_length.h"

namespace vantelo {

std::size_t ContentLengthValue(std::optional<std::string_view> value, std::size_t atMost) {
    if (!value || value->size() + 1 > ContentLengthBufferSize) return 0;
    std::string_view v = *value;
    std::size_t i = 0;
    while (i < v.size() &&
           (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r' || v[i] == '\f' || v[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    // Saturates at the bound, so a value too large for any integer is the bound.
    std::size_t number = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        number = number * 10 + static_cast<std::size_t>(v[i] - '0');
        if (number >= atMost) number = atMost;
    }
    return negative ? 0 : number;
}

}  // namespace vantelo
