#include "checker/file_findings.h"

#include <glib.h>

#include <cstdio>
#include <cstring>

#include "app/main_window_controls.h"
#include "base/code_page_936.h"
#include "base/utf8_cut.h"
#include "base/web_scheme.h"
#include "platform/external_address.h"
#include "remote/bytes_to_text.h"
#include "window/access_key.h"

namespace vantelo {
namespace {

// A text short enough to quote in a message, on one line.
std::string Quoted(const std::string& utf8) {
    std::string text;
    for (char c : utf8) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else if (c == '\t') text += "\\t";
        else text += c;
    }
    constexpr std::size_t kMost = 60;
    if (text.size() > kMost) text = text.substr(0, WholeCharactersWithin(text, kMost)) + "…";
    return "\"" + text + "\"";
}

std::string Hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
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

// How the findings name a file's button: a link button by its name, the more
// resources button by its caption.
const char* ButtonName(int button) {
    return button >= 1 && button <= 5 ? kLinkButtonNames[button - 1] : "查看更多资源";
}

// What the users see when the file is not there.
std::string NotFound(const ReadFile& read, bool fromServer) {
    std::string what;
    if (!fromServer) what = "missing: the server will answer 404";
    else if (read.status == 0) what = "no answer from the server";
    else what = "the server answered " + std::to_string(read.status);
    switch (read.file->kind) {
        case ContentFileKind::Caption:
            return what + ", and " + ButtonName(read.file->button) + " shows the text of that answer" +
                   (read.bytes.empty() ? " (empty: a blank button)" : ": " + Quoted(LauncherText(read)));
        case ContentFileKind::Address:
            return what + ", and " + ButtonName(read.file->button) + " sends the box to whatever that answer says";
        case ContentFileKind::MoreResources:
            return what + ", and 查看更多资源 hands the default browser whatever that answer says";
    }
    return what;
}

void Encoding(const ReadFile& read, Findings& out) {
    const std::string path = read.file->path;
    const char* bytes = read.bytes.data();
    std::size_t length = read.bytes.size();
    if (length >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        out.push_back({path, Severity::Error, "utf16",
                       "starts with a UTF-16 byte-order mark: saved as UTF-16? Save it as GBK (code page 936)"});
        return;  // none of it reads as meant: nothing more to say
    }
    if (const void* zero = length ? std::memchr(bytes, 0, length) : nullptr) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
        out.push_back({path, Severity::Error, "zero-byte",
                       "a zero byte at offset " + std::to_string(at) + ": the launcher reads nothing after it"});
        length = at;
    }
    if (length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        out.push_back({path, Severity::Error, "utf8-bom",
                       "starts with a UTF-8 byte-order mark, which shows as \"锘\": save it as GBK (code page 936), "
                       "without a byte-order mark"});
        bytes += 3;
        length -= 3;
    }
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) return;
    if (g_utf8_validate(bytes, static_cast<gssize>(length), nullptr)) {
        out.push_back({path, Severity::Error, "saved-as-utf8",
                       "saved as UTF-8? " + Quoted(std::string(bytes, length)) + " shows as " +
                           Quoted(DecodeCodePage936(bytes, length)) + ": save it as GBK (code page 936)"});
        return;
    }
    if (const std::optional<std::size_t> bad = FirstNonCodePage936Byte(bytes, length)) {
        const std::size_t offset = *bad + static_cast<std::size_t>(bytes - read.bytes.data());
        const auto first = static_cast<unsigned char>(bytes[*bad]);
        // A lead byte and a trail byte that make no character (a user-defined
        // code, another code page's) show as one U+FFFD together: name both.
        if (length - *bad >= 2 && DecodeCodePage936(bytes + *bad, 2) == "\xEF\xBF\xBD") {
            out.push_back({path, Severity::Error, "not-code-page-936",
                           "bytes " + Hex(first) + " " + Hex(static_cast<unsigned char>(bytes[*bad + 1])) +
                               " at offset " + std::to_string(offset) +
                               " are no code page 936 (GBK) character: they show as one \"\xEF\xBF\xBD\""});
        } else {
            out.push_back({path, Severity::Error, "not-code-page-936",
                           "byte " + Hex(first) + " at offset " + std::to_string(offset) +
                               " is not code page 936 (GBK): it shows as \"\xEF\xBF\xBD\""});
        }
    }
}

void Caption(const ReadFile& read, const std::string& text, Findings& out) {
    const std::string path = read.file->path;
    const char* button = ButtonName(read.file->button);
    if (text.empty()) {
        out.push_back({path, Severity::Error, "blank-caption", std::string("empty: ") + button + " is blank"});
        return;
    }
    if (const char key = AccessKeyOf(text)) {
        out.push_back({path, Severity::Warning, "access-key",
                       std::string("the ampersand is not shown and makes Alt+") +
                           static_cast<char>(g_ascii_toupper(key)) + " click " + button +
                           "; write && for an ampersand"});
    } else if (HasLoneAmpersand(text)) {
        out.push_back({path, Severity::Warning, "lone-ampersand",
                       "an ampersand that is not shown (it marks an access key); write && for an ampersand"});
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
    Encoding(read, out);
    const std::string text = LauncherText(read);
    if (read.file->kind == ContentFileKind::Caption) Caption(read, text, out);
    else Address(read, text, out);
    return out;
}

}  // namespace vantelo
