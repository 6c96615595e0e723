#include "platform/desktop_language.h"

#include <glib.h>

#include <algorithm>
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

std::vector<std::string> PreferredWebLanguages() {
    std::vector<std::string> languages;
    for (const char* const* name = g_get_language_names(); *name; ++name) {
        std::string language = *name;
        if (language == "C" || language == "POSIX" || language.starts_with("C.")) continue;
        language = language.substr(0, language.find_first_of(".@"));
        std::replace(language.begin(), language.end(), '_', '-');
        if (language.empty() || std::find(languages.begin(), languages.end(), language) != languages.end()) continue;
        languages.push_back(language);
    }
    if (languages.empty()) languages.push_back("en-US");
    return languages;
}

}  // namespace vantelo
