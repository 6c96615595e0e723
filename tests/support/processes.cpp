#include "tests/support/processes.h"

#include <unistd.h>

#include <fstream>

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

std::vector<std::string> EnvironmentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::vector<std::string> entries;
    for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
    return entries;
}

std::optional<std::string> VariableIn(const std::vector<std::string>& environment, const std::string& name) {
    for (const std::string& entry : environment)
        if (entry.compare(0, name.size() + 1, name + "=") == 0) return entry.substr(name.size() + 1);
    return std::nullopt;
}

}  // namespace vantelo::test
