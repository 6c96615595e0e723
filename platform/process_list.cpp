#include "platform/process_list.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vantelo {

std::vector<ProcessEntry> ListProcesses() {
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

}  // namespace vantelo
