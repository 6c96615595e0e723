#include "web/workarounds/navigator_vendor.h"

#include <memory>

namespace vantelo {

void PresentDesktopVendor(WebKitUserContentManager* content) {
    static constexpr char kScript[] = "Object.defineProperty(Navigator.prototype, 'vendor', "
                                      "{get: function () { return ''; }, configurable: true, enumerable: true});";
    std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
        webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
        webkit_user_script_unref);
    webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace vantelo
