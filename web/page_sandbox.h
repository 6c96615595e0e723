#pragma once
// Whether the engine's bubblewrap sandbox can run its page processes here.
namespace vantelo {

// bubblewrap started by a user other than root makes a user namespace for its
// sandbox, and ends at once where the kernel gives it none (user namespaces
// switched off by sysctl, or their uid map refused by a security module): then
// every page process would end with it. Root's sandbox needs none.
bool PageSandboxPossible();

}  // namespace vantelo
