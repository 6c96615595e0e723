#pragma once
// The language of the launcher's own texts inside pages and dialogs: Chinese or
// English, chosen from the desktop's locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
#include <string>
#include <vector>

namespace vantelo {

enum class UiLanguage { Chinese, English };

// Chinese for a Chinese desktop, and for one with no language set (C or POSIX),
// since the launcher's own window speaks Chinese; English for any other language.
UiLanguage DesktopLanguage();

// The languages pages are asked for, most wanted first, as a browser derives
// them from the desktop's locale: "zh_CN.UTF-8" gives "zh-CN" then "zh", with
// no codeset or modifier and no repeats; a locale of no language (C, POSIX,
// C.UTF-8) gives "en-US", as browsers send.
std::vector<std::string> PreferredWebLanguages();

// The text in the desktop's language.
inline const char* Say(UiLanguage language, const char* chinese, const char* english) {
    return language == UiLanguage::Chinese ? chinese : english;
}

}  // namespace vantelo
