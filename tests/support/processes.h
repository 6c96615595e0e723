#pragma once
// The machine's processes as /proc lists them, for tests that look for the
// engine's processes, a load's workers or what a program started.
#include <sys/types.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantelo::test {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;    // R running or ready, S sleeping, ...
    std::string name;  // the command's name, 15 bytes at most
};

// Every process there is now; one that ends while read is left out.
std::vector<ProcessEntry> AllProcesses();

// The processes that descend from `ancestor` (however many in between, a
// sandbox for one) whose name begins with `namePrefix`.
std::set<pid_t> DescendantsNamed(pid_t ancestor, std::string_view namePrefix);

// The engine's page processes that descend from this process.
std::set<pid_t> OurPageProcesses();

}  // namespace vantelo::test
