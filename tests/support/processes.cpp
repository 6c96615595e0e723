#include "tests/support/processes.h"

#include <unistd.h>

namespace vantelo::test {

std::set<pid_t> DescendantsNamed(pid_t ancestor, std::string_view namePrefix) {
    const std::vector<ProcessEntry> all = ListProcesses();
    std::set<pid_t> ours{ancestor}, found;
    for (bool grew = true; grew;) {  // children first, then theirs
        grew = false;
        for (const ProcessEntry& p : all) {
            if (!ours.count(p.parent) || ours.count(p.pid)) continue;
            ours.insert(p.pid);
            grew = true;
            if (p.name.starts_with(namePrefix)) found.insert(p.pid);
        }
    }
    return found;
}

std::set<pid_t> OurPageProcesses() { return DescendantsNamed(getpid(), "WebKitWebProces"); }

}  // namespace vantelo::test
