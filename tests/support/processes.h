#pragma once
// The processes a test looks for among the machine's (platform/process_list.h):
// the engine's processes it started.
#include <sys/types.h>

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

}  // namespace vantelo::test
