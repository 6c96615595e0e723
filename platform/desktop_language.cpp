#include "platform/desktop_language.h"

#include <glib.h>

#include <string_view>

namespace vantelo {

UiLanguage DesktopLanguage() {
    // Most wanted first, "C" last.
    for (const char* const* name = g_get_language_names(); *name; ++name) {
        const std::string_view language = *name;
        if (language == "C" || language == "POSIX" || language.starts_with("C.")) continue;
        return language.starts_with("zh") ? UiLanguage::Chinese : UiLanguage::English;
    }
    return UiLanguage::Chinese;
}

}  // namespace vantelo
