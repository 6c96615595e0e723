#pragma once
// Notifications on the desktop, in the launcher's name and with its icon.
#include <string>

namespace vantelo {

// Shows a notification; `id` names it, so that a second with the same id
// replaces the first and WithdrawDesktopNotification takes it away.
void ShowDesktopNotification(const std::string& id, const std::string& title, const std::string& body);
void WithdrawDesktopNotification(const std::string& id);

}  // namespace vantelo
