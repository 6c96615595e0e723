#pragma once
// The processes a test looks for among the machine's (platform/process_list.h):
// the engine's processes it started.
#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_list.h"

namespace vantelo::test {

// The processes that descend from `ancestor` (however many in between, a
// sandbox for one) whose name begins with `namePrefix`.
std::set<pid_t> DescendantsNamed(pid_t ancestor, std::string_view namePrefix);

// The engine's page processes that descend from this process.
std::set<pid_t> OurPageProcesses();

// A process's environment, NAME=value each; empty once it has gone.
std::vector<std::string> EnvironmentOf(pid_t pid);
// The value of `name` in such an environment; none when it is not set there.
std::optional<std::string> VariableIn(const std::vector<std::string>& environment, const std::string& name);

}  // namespace vantelo::test
