#include "web/engine_session.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/gobject_ref.h"
#include "platform/desktop_language.h"
#include "web/download_chooser.h"
#include "web/page_sandbox.h"

namespace vantelo {
namespace {

GObjectRef<WebKitWebContext>& Session() {
    static GObjectRef<WebKitWebContext> context;
    return context;
}

// A page and its advertising run in a process that sees only what the engine
// binds into its sandbox: the system's libraries, fonts and themes, not the
// user's files. Must be set before the first view makes a page process.
void ConfineThePages(WebKitWebContext* context) {
    if (!PageSandboxPossible()) {
        std::fputs("vantelo: this system does not let the bubblewrap sandbox start, so web pages run "
                   "without it and can read the user's files\n",
                   stderr);
        return;
    }
    webkit_web_context_set_sandbox_enabled(context, TRUE);
}

// Left to itself the engine sends the locale's name, "C" on a desktop of no
// language, where pages expect a language tag.
void AskForTheDesktopsLanguages(WebKitWebContext* context) {
    const std::vector<std::string> languages = PreferredWebLanguages();
    std::vector<const char*> names;
    for (const std::string& language : languages) names.push_back(language.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, names.data());
}

}  // namespace

WebKitWebContext* EngineSession() {
    GObjectRef<WebKitWebContext>& context = Session();
    if (context) return context.get();

    GCharsRef data(g_build_filename(g_get_user_data_dir(), "vantelo", nullptr));
    GCharsRef cache(g_build_filename(g_get_user_cache_dir(), "vantelo", nullptr));
    auto manager = GObjectRef<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
        "base-data-directory", data.get(), "base-cache-directory", cache.get(), nullptr));
    if (!manager) return nullptr;
    context = GObjectRef<WebKitWebContext>::Adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    if (!context) return nullptr;
    ConfineThePages(context.get());
    AskForTheDesktopsLanguages(context.get());
    AskBeforeDownloads(context.get());

    // Left to itself the engine keeps cookies in memory only.
    GCharsRef cookies(g_build_filename(data.get(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                                 cookies.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return context.get();
}

void ReleaseEngineSession() { Session().Reset(); }

}  // namespace vantelo
