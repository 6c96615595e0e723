#include "tests/support/processes.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vantelo::test {

std::vector<ProcessEntry> AllProcesses() {
    std::vector<ProcessEntry> all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The name is in brackets and may hold blanks and brackets itself:
        // the fields after it start at the last closing one.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        ProcessEntry p;
        p.pid = std::stoi(name);
        p.name = line.substr(open + 1, close - open - 1);
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &p.state, &p.parent, &p.group) != 3) continue;
        all.push_back(p);
    }
    return all;
}

std::set<pid_t> DescendantsNamed(pid_t ancestor, std::string_view namePrefix) {
    const std::vector<ProcessEntry> all = AllProcesses();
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
