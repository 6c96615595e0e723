#include "checker/file_findings.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_window_controls.h"
#include "base/code_page_936.h"
#include "base/utf8_cut.h"
#include "base/web_scheme.h"
#include "platform/external_address.h"
#include "remote/bytes_to_text.h"
#include "remote/web_page_body.h"
#include "window/access_key.h"

namespace vantelo {
namespace {

// What a quoted text holds that a reader cannot see: its name, or nullptr
// for a character that shows as itself.
const char* Unseen(gunichar c) {
    switch (c) {
        case '\t': return "TAB";
        case 0x00A0: return "U+00A0 NO-BREAK SPACE";
        case 0x00AD: return "U+00AD SOFT HYPHEN";
        case 0x200B: return "U+200B ZERO WIDTH SPACE";
        case 0x200C: return "U+200C ZERO WIDTH NON-JOINER";
        case 0x200D: return "U+200D ZERO WIDTH JOINER";
        case 0x2028: return "U+2028 LINE SEPARATOR";
        case 0x2029: return "U+2029 PARAGRAPH SEPARATOR";
        case 0x2060: return "U+2060 WORD JOINER";
        case 0x3000: return "U+3000 IDEOGRAPHIC SPACE";
        case 0xFEFF: return "U+FEFF ZERO WIDTH NO-BREAK SPACE";
        default: break;
    }
    if (c >= 0x2000 && c <= 0x200A) return "a U+2000 to U+200A SPACE";
    return nullptr;
}

// A text as a message quotes it, on one line: what shows between quotes, and
// line ends and characters no one could see named between them, as in
// "综艺" CR LF "动漫" or U+3000 IDEOGRAPHIC SPACE ×2. Long texts are cut.
std::string Quoted(const std::string& utf8) {
    constexpr std::size_t kMost = 60;
    std::vector<std::string> parts;  // a quoted run, or a name
    bool inRun = false;
    auto show = [&](const char* from, const char* to) {
        if (!inRun) parts.push_back("\"");
        parts.back().append(from, to);
        inRun = true;
    };
    auto name = [&](std::string what, int times) {
        if (inRun) parts.back() += "\"";
        if (times > 1) what += " ×" + std::to_string(times);
        parts.push_back(std::move(what));
        inRun = false;
    };
    std::size_t counted = 0;
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end && counted < kMost) {
        ++counted;
        if (*p == '\r' || *p == '\n') {
            const bool crlf = p[0] == '\r' && p + 1 < end && p[1] == '\n';
            name(crlf ? "CR LF" : *p == '\r' ? "CR" : "LF", 1);
            p += crlf ? 2 : 1;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {  // left for Printable to escape
            show(p, p + 1);
            ++p;
            continue;
        }
        const char* next = g_utf8_next_char(p);
        if (const char* unseen = Unseen(c)) {
            int times = 1;
            while (next < end && g_utf8_get_char_validated(next, end - next) == c) {
                next = g_utf8_next_char(next);
                ++times;
            }
            name(unseen, times);
        } else {
            show(p, next);
        }
        p = next;
    }
    static constexpr char kCut[] = "…";
    if (p < end) show(kCut, kCut + sizeof kCut - 1);
    if (inRun) parts.back() += "\"";
    if (parts.empty()) return "\"\"";
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
    return out;
}

std::string Hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string HexBytes(const char* bytes, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += (i ? " " : "") + Hex(static_cast<unsigned char>(bytes[i]));
    return out;
}

// How the findings name a file's button: a link button by its name, the more
// resources button by its caption.
const char* ButtonName(int button) {
    return button >= 1 && button <= 5 ? kLinkButtonNames[button - 1] : "查看更多资源";
}

// ": 按钮1 shows "…"", said after every finding of a caption file, so that the
// staff see what the users will; nothing for the other files.
std::string WhatTheButtonShows(const ReadFile& read) {
    if (read.file->kind != ContentFileKind::Caption) return std::string();
    const std::string shown = ShownCaption(LauncherText(read));
    return std::string("; ") + ButtonName(read.file->button) + " shows " +
           (shown.empty() ? std::string("nothing") : Quoted(shown));
}

// An ampersand that marks the next character rather than showing itself.
bool HasLoneAmpersand(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (i + 1 < text.size() && text[i + 1] == '&') ++i;
        else return true;
    }
    return false;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// What the users see when the file is not there.
std::string NotFound(const ReadFile& read, bool fromServer) {
    std::string what;
    if (!fromServer) what = "missing: the server will answer 404";
    else if (read.status == 0) what = "no answer from the server";
    else what = "the server answered " + std::to_string(read.status);
    const bool webPage = IsWebPageBody(read.bytes.data(), read.bytes.size());
    if (webPage && read.file->kind == ContentFileKind::Caption)
        return what + ", a web page, and " + ButtonName(read.file->button) +
               " stays blank (no button shows a web page)";
    if (webPage && read.file->kind == ContentFileKind::Address)
        return what + ", a web page, and " + ButtonName(read.file->button) +
               " shows a page saying its address could not be had";
    switch (read.file->kind) {
        case ContentFileKind::Caption:
            return what + ", and " + ButtonName(read.file->button) + " shows the text of that answer" +
                   (read.bytes.empty() ? " (empty: a blank button)" : ": " + Quoted(ShownCaption(LauncherText(read))));
        case ContentFileKind::Address:
            return what + ", and " + ButtonName(read.file->button) + " sends the box to whatever that answer says";
        case ContentFileKind::MoreResources:
            return what + ", and 查看更多资源 hands the default browser whatever that answer says";
    }
    return what;
}

bool InGb2312(unsigned char lead, unsigned char trail) {
    return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

// Whether the code page 936 reading of bytes[from, to) holds a code that
// GB2312 has not (one of GBK's additions, or none at all): rare in Chinese
// text, common where bytes were meant as something else.
bool BeyondGb2312(const char* bytes, std::size_t from, std::size_t to, std::size_t length) {
    for (std::size_t i = from; i < to;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= length || !InGb2312(lead, static_cast<unsigned char>(bytes[i + 1]))) return true;
        i += 2;
    }
    return false;
}

// Bytes that are valid UTF-8 and valid GBK alike (图片 in GBK reads as "ͼƬ"
// in UTF-8): UTF-8 is meant where its reading is the likelier text, all
// CJK, kana, symbols (no Latin, Greek or Cyrillic from two bytes), or where
// the GBK reading holds what Chinese text seldom does.
bool MeantAsUtf8(const char* bytes, std::size_t length) {
    bool wide = true;
    for (const char* p = bytes; p < bytes + length; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        wide = wide && (c < 0x80 || c >= 0x800);
    }
    return wide || BeyondGb2312(bytes, 0, length, length);
}

// What an editor saving in UTF-8 puts into a GBK caption when one is pasted
// in: emoji, and the punctuation and symbols of the blocks GBK lacks or
// writes otherwise. CJK ideographs are left out: a GBK text holds their
// byte patterns by chance.
bool PastedCharacter(gunichar c) {
    return (c >= 0x2000 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1F000 && c <= 0x1FAFF);
}

struct Span {
    std::size_t offset = 0, length = 0;
};

// UTF-8 characters inside a text that is otherwise GBK, where the launcher's
// decode begins a character: each shows as GBK characters no one wrote.
std::vector<Span> Utf8Inside(const char* bytes, std::size_t length) {
    std::vector<Span> found;
    for (std::size_t i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead >= 0xE0) {
            const gunichar c =
                g_utf8_get_char_validated(bytes + i, static_cast<gssize>(std::min<std::size_t>(length - i, 4)));
            const auto size = static_cast<std::size_t>(g_utf8_skip[lead]);
            if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && PastedCharacter(c) &&
                BeyondGb2312(bytes, i, i + size, length)) {
                if (!found.empty() && found.back().offset + found.back().length == i) found.back().length += size;
                else found.push_back({i, size});
                i += size;
                continue;
            }
        }
        const bool pair = lead >= 0x81 && lead <= 0xFE && i + 1 < length &&
                          static_cast<unsigned char>(bytes[i + 1]) >= 0x40 && bytes[i + 1] != 0x7F &&
                          static_cast<unsigned char>(bytes[i + 1]) != 0xFF;
        i += pair ? 2 : 1;
    }
    return found;
}

// A GB18030 four-byte code (lead, digit, lead, digit): code page 936 knows none.
bool FourByteCode(const char* bytes, std::size_t at, std::size_t length) {
    auto lead = [&](std::size_t i) {
        return i < length && static_cast<unsigned char>(bytes[i]) >= 0x81 &&
               static_cast<unsigned char>(bytes[i]) <= 0xFE;
    };
    auto digit = [&](std::size_t i) { return i < length && bytes[i] >= '0' && bytes[i] <= '9'; };
    return lead(at) && digit(at + 1) && lead(at + 2) && digit(at + 3);
}

std::string Offset(const char* start, const char* base, std::size_t at) {
    return "offset " + std::to_string(static_cast<std::size_t>(start - base) + at);
}

void Encoding(const ReadFile& read, Findings& out) {
    const std::string path = read.file->path;
    const std::string shows = WhatTheButtonShows(read);
    const char* bytes = read.bytes.data();
    std::size_t length = read.bytes.size();
    if (length >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        out.push_back(
            {path, Severity::Error, "utf16",
             "starts with a UTF-16 byte-order mark: saved as UTF-16? Save it as GBK (code page 936)" + shows});
        return;  // none of it reads as meant: nothing more to say
    }
    if (const void* zero = length ? std::memchr(bytes, 0, length) : nullptr) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
        out.push_back(
            {path, Severity::Error, "zero-byte",
             "a zero byte at offset " + std::to_string(at) + ": the launcher reads nothing after it" + shows});
        length = at;
    }
    if (length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        out.push_back({path, Severity::Error, "utf8-bom",
                       "starts with a UTF-8 byte-order mark, which shows as \"锘\": save it as GBK (code page 936), "
                       "without a byte-order mark" +
                           shows});
        bytes += 3;
        length -= 3;
    }
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) return;
    if (g_utf8_validate(bytes, static_cast<gssize>(length), nullptr) && MeantAsUtf8(bytes, length)) {
        out.push_back({path, Severity::Error, "saved-as-utf8",
                       "saved as UTF-8? " + Quoted(std::string(bytes, length)) + " shows as " +
                           Quoted(ShownCaption(DecodeCodePage936(bytes, length))) +
                           ": save it as GBK (code page 936)"});
        return;
    }
    const std::vector<Span> utf8 = Utf8Inside(bytes, length);
    if (!utf8.empty()) {
        std::string places;
        for (const Span& piece : utf8)
            places += (places.empty() ? "" : ", ") + Quoted(std::string(bytes + piece.offset, piece.length)) + " at " +
                      Offset(bytes, read.bytes.data(), piece.offset);
        out.push_back({path, Severity::Error, "utf8-in-gbk",
                       places + (utf8.size() == 1 ? " is" : " are") +
                           " UTF-8 in a GBK (code page 936) file: write it in GBK, or leave it out where GBK has no "
                           "such character" +
                           shows});
    }
    std::string places;
    const std::vector<NonCodePage936Code> bad = NonCodePage936Codes(bytes, length);
    for (std::size_t n = 0; n < bad.size(); ++n) {
        const NonCodePage936Code& code = bad[n];
        const bool inUtf8 = std::any_of(utf8.begin(), utf8.end(), [&](const Span& piece) {
            return code.offset >= piece.offset && code.offset < piece.offset + piece.length;
        });
        if (inUtf8) continue;  // named as UTF-8 above
        std::size_t size = code.length;
        const bool fourBytes = FourByteCode(bytes, code.offset, length);
        if (fourBytes) {
            size = 4;
            while (n + 1 < bad.size() && bad[n + 1].offset < code.offset + 4) ++n;
        }
        places += (places.empty() ? "" : "; ") + HexBytes(bytes + code.offset, size) + " at " +
                  Offset(bytes, read.bytes.data(), code.offset) + (fourBytes ? ", a GB18030 four-byte code," : "") +
                  " shows as " + Quoted(DecodeCodePage936(bytes + code.offset, size));
    }
    if (!places.empty())
        out.push_back({path, Severity::Error, "not-code-page-936", "not code page 936 (GBK): " + places + shows});
}

// Whether a caption shows nothing: blanks, line breaks, full-width spaces and
// characters of no width are all it holds.
bool ShowsNothing(const std::string& text) {
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (!g_unichar_isspace(c) && !Unseen(c)) return false;
    }
    return true;
}

void Caption(const ReadFile& read, const std::string& text, Findings& out) {
    const std::string path = read.file->path;
    const char* button = ButtonName(read.file->button);
    if (text.empty()) {
        out.push_back({path, Severity::Error, "blank-caption", std::string("empty: ") + button + " is blank"});
        return;
    }
    if (ShowsNothing(text)) {
        out.push_back({path, Severity::Error, "blank-caption",
                       "holds only " + Quoted(text) + ", which shows nothing: " + button + " is blank"});
        return;
    }
    const std::string shows = WhatTheButtonShows(read);
    if (const char key = AccessKeyOf(text)) {
        out.push_back({path, Severity::Warning, "access-key",
                       std::string("the ampersand is not shown and makes Alt+") +
                           static_cast<char>(g_ascii_toupper(key)) + " click " + button +
                           "; write && for an ampersand" + shows});
    } else if (HasLoneAmpersand(text)) {
        out.push_back({path, Severity::Warning, "lone-ampersand",
                       "an ampersand that is not shown (it marks an access key); write && for an ampersand" + shows});
    }
}

void Address(const ReadFile& read, const std::string& text, Findings& out) {
    const std::string path = read.file->path;
    const bool toBrowser = read.file->kind == ContentFileKind::MoreResources;
    const char* button = ButtonName(read.file->button);
    if (Trimmed(text).empty()) {
        out.push_back({path, Severity::Error, "empty-address",
                       toBrowser ? std::string("empty: 查看更多资源 does nothing")
                                 : std::string("empty: ") + button + " sends the box to no page"});
        return;
    }
    const std::string scheme = SchemeOf(text);
    const bool usable = toBrowser ? MayOpenExternally(text) : IsWebScheme(scheme);
    if (!usable) {
        std::string why = scheme.empty() ? "has no http:// or https:// at its start"
                                         : "is a " + scheme + ": address, not an http or https one";
        if (toBrowser && IsWebScheme(scheme)) why = "has blanks before http";
        out.push_back(
            {path, Severity::Error, "not-a-web-address",
             Quoted(text) + " " + why +
                 (toBrowser ? ": 查看更多资源 does nothing" : std::string(": ") + button + " shows an error page")});
        return;
    }
    if (Trimmed(text) != text)
        out.push_back({path, Severity::Warning, "blanks-around-address",
                       "blanks or a line break around the address " + Quoted(text) +
                           ": the box ignores them, the default browser gets them as they are"});
}

}  // namespace

std::string LauncherText(const ReadFile& read) {
    Text text = BytesToText(read.bytes);
    return DecodeCodePage936(text.c_str(), text.length());
}

std::string AddressToAsk(const ReadFile& read) {
    if (read.file->kind == ContentFileKind::Caption || !read.found || read.tooLarge) return std::string();
    const std::string text = LauncherText(read);
    if (!IsWebScheme(SchemeOf(text))) return std::string();
    // As the engine's address parser takes it: no blanks around, no tabs or
    // line breaks inside.
    std::string address;
    for (char c : Trimmed(text))
        if (c != '\t' && c != '\n' && c != '\r') address += c;
    return address;
}

Findings FileFindings(const ReadFile& read, bool fromServer) {
    Findings out;
    if (!read.found) {
        out.push_back({read.file->path, Severity::Error, "file-unavailable", NotFound(read, fromServer)});
        return out;
    }
    static_assert(kCaptionLimit == 4 << 10 && kAddressLimit == 2 << 20, "the messages name the limits");
    if (read.tooLarge) {
        // Whatever else it holds, it is no caption or address: nothing more to say.
        out.push_back({read.file->path, Severity::Error, "too-large",
                       read.file->kind == ContentFileKind::Caption
                           ? "larger than 4 KiB: no caption is that long (the check read no further)"
                           : "larger than 2 MiB: no address is that long (the check read no further)"});
        return out;
    }
    if (IsWebPageBody(read.bytes.data(), read.bytes.size()) && read.file->kind != ContentFileKind::MoreResources) {
        // The launcher takes it for a captive portal's page: nothing more to say.
        out.push_back({read.file->path, Severity::Error, "web-page",
                       read.file->kind == ContentFileKind::Caption
                           ? std::string("a web page, not a caption: ") + ButtonName(read.file->button) +
                                 " stays blank (no button shows a web page)"
                           : std::string("a web page, not an address: ") + ButtonName(read.file->button) +
                                 " shows a page saying its address could not be had"});
        return out;
    }
    Encoding(read, out);
    const std::string text = LauncherText(read);
    if (read.file->kind == ContentFileKind::Caption) Caption(read, text, out);
    else Address(read, text, out);
    return out;
}

}  // namespace vantelo
