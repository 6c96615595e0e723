#include "base/code_page_936.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

namespace vantelo {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

iconv_t Decoder() {
    static iconv_t decoder = [] {
        iconv_t cd = iconv_open("UTF-8", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "GBK");
        return cd;
    }();
    return decoder;
}

// How many bytes at `at` one U+FFFD stands for, where they make no character.
// A lead byte (0x81 to 0xFE) followed by a byte of the upper trail range (0x80
// to 0xFE) is one code, whether or not the table has it: a user-defined code,
// a gap of the table or a pair from another code page is one U+FFFD, and the
// text goes on after the pair, as the web's GBK decoder goes on (Windows gives
// the user-defined codes, which Microsoft's table of code page 936 leaves out,
// characters of the private use area). An ASCII byte after a lead is kept: the
// lead alone is one U+FFFD and that byte is read again on its own, so a letter,
// a digit, a blank or a line break after a stray lead still shows; so is 0xFF.
// Code page 936 knows no four-byte codes: GB18030's (lead, digit, lead, digit)
// show as U+FFFD, the digit, U+FFFD, the digit. A lead at the end of the text,
// and 0xFF anywhere, are one U+FFFD each.
std::size_t BadCodeLength(const char* bytes, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x81 || lead > 0xFE || at + 1 == length) return 1;
    const auto trail = static_cast<unsigned char>(bytes[at + 1]);
    return trail >= 0x80 && trail <= 0xFE ? 2 : 1;
}

// The decode of `bytes`; the codes that are not code page 936 go to `bad`
// when it is given.
std::string Decode(const char* bytes, std::size_t length, std::vector<NonCodePage936Code>* bad) {
    std::string out;
    if (length == 0) return out;
    iconv_t cd = Decoder();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: ASCII passes, every other code is replaced.
        for (std::size_t i = 0; i < length;) {
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                out += bytes[i++];
                continue;
            }
            const std::size_t skip = BadCodeLength(bytes, i, length);
            if (bad) bad->push_back({i, skip});
            out += kReplacement;
            i += skip;
        }
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(length * 3 + 16);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    std::size_t used = 0;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (no code) or EINVAL (a lead at the end): the converter stopped
        // at the code's first byte; the whole code becomes one U+FFFD.
        const auto at = static_cast<std::size_t>(in - bytes);
        const std::size_t skip = BadCodeLength(bytes, at, length);
        if (bad) bad->push_back({at, skip});
        if (out.size() - used < sizeof kReplacement) out.resize(out.size() * 2);
        out.replace(used, 3, kReplacement, 3);
        used += 3;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

}  // namespace

std::string DecodeCodePage936(const char* bytes, std::size_t length) { return Decode(bytes, length, nullptr); }

std::optional<std::size_t> FirstNonCodePage936Byte(const char* bytes, std::size_t length) {
    const std::vector<NonCodePage936Code> bad = NonCodePage936Codes(bytes, length);
    if (bad.empty()) return std::nullopt;
    return bad.front().offset;
}

std::vector<NonCodePage936Code> NonCodePage936Codes(const char* bytes, std::size_t length) {
    std::vector<NonCodePage936Code> bad;
    Decode(bytes, length, &bad);
    return bad;
}

}  // namespace vantelo
