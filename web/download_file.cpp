#include "web/download_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "base/code_page_936.h"
#include "base/gobject_ref.h"
#include "base/utf8_cut.h"

namespace vantelo {
namespace {

constexpr const char* kPartEnd = ".XXXXXX.part";  // g_mkstemp fills the Xs
// The engine writes beside the destination it is given under this name, and
// renames it to the destination at the end.
constexpr const char* kEngineEnd = ".wkdownload";

// `name` cut to `most` bytes at a whole character, its extension (up to 16
// bytes of it) kept whole.
std::string CutName(const std::string& name, std::size_t most) {
    if (name.size() <= most) return name;
    std::string extension;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
        extension = name.substr(dot);
    const std::string stem = name.substr(0, name.size() - extension.size());
    return stem.substr(0, WholeCharactersWithin(stem, most - extension.size())) + extension;
}

// Bytes that are not UTF-8 read as code page 936, as the content files are.
std::string AsText(std::string name) {
    if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return name;
    return DecodeCodePage936(name.data(), name.size());
}

// The last segment of the address's path, its escapes undone: raw bytes.
std::string LastSegment(const char* uri) {
    GError* error = nullptr;
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, &error) : nullptr;
    g_clear_error(&error);
    if (!parsed) return "";
    const char* escaped = g_uri_get_path(parsed);
    const char* slash = escaped ? std::strrchr(escaped, '/') : nullptr;
    GCharsRef bytes(slash ? g_uri_unescape_string(slash + 1, "/") : nullptr);
    g_uri_unref(parsed);
    return bytes.get() ? bytes.get() : "";
}

}  // namespace

std::string SuggestedFileName(const char* suggested, const char* uri) {
    if (!suggested || !*suggested) return "download";
    std::string name = AsText(suggested);
    // Sites that send GBK names: shown as text, not as U+FFFD, where the
    // address still holds the bytes.
    if (name.find("\xEF\xBF\xBD") != std::string::npos) {
        const std::string segment = LastSegment(uri);
        if (!segment.empty() && !g_utf8_validate(segment.data(), static_cast<gssize>(segment.size()), nullptr)) {
            const std::string decoded = AsText(segment);
            if (decoded.find("\xEF\xBF\xBD") == std::string::npos) name = decoded;
        }
    }
    // The chooser refuses a name longer than the file system takes.
    return CutName(name, kLongestFileName);
}

std::string CreatePartFile(const std::string& destination, std::string* error) {
    GCharsRef folder(g_path_get_dirname(destination.c_str()));
    GCharsRef name(g_path_get_basename(destination.c_str()));
    const std::string part =
        CutName(name.get(), kLongestFileName - std::strlen(kPartEnd) - std::strlen(kEngineEnd)) + kPartEnd;
    GCharsRef path(g_build_filename(folder.get(), part.c_str(), nullptr));
    // Made O_EXCL: only a name no file has, so nothing of the user's is written over.
    const int fd = g_mkstemp_full(const_cast<char*>(path.get()), O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = g_strerror(errno);
        return "";
    }
    g_close(fd, nullptr);
    return path.get();
}

bool PutInPlace(const std::string& part, const std::string& destination, std::string* error) {
    // Same folder, same file system: rename replaces the old file at once.
    if (g_rename(part.c_str(), destination.c_str()) == 0) return true;
    if (error) *error = g_strerror(errno);
    RemovePartFile(part);
    return false;
}

void RemovePartFile(const std::string& part) {
    if (part.empty()) return;
    g_unlink(part.c_str());
    // The engine removes its own on a cancel, unless the program ends first.
    g_unlink((part + kEngineEnd).c_str());
}

}  // namespace vantelo
