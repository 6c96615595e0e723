#pragma once
// What pages may ask of the desktop: notifications from the service's own
// site, shown as the launcher's desktop notifications; nothing else (no
// notifications from other sites, no camera, microphone, location or screen),
// refused quietly.
#include <webkit2/webkit2.h>

#include <string>

namespace vantelo {

// The service's own site: the host of the box's home page.
void SetOwnSite(const std::string& homeAddress);

// Answers every permission request of `view`'s pages, and shows the
// notifications they are allowed.
void AnswerPermissionRequests(WebKitWebView* view);

}  // namespace vantelo
