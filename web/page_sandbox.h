#pragma once
// Whether the engine's bubblewrap sandbox can run its page processes here.
namespace vantelo {

// bubblewrap makes the namespaces of its sandbox (started by a user other than
// root, a user namespace first) and ends at once where the kernel gives it any
// one of them (user or network namespaces switched off by sysctl, a uid map
// refused by a security module), or where it is not installed: then every
// page process would end with it, and the program too.
bool PageSandboxPossible();

}  // namespace vantelo
