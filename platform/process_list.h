#pragma once
// The machine's processes as /proc lists them: who started whom, in which
// state. The checker waits on it for the engine's processes to end; the tests
// look through it for the engine's processes and a load's workers.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vantelo {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;    // R running or ready, S sleeping, Z ended and not yet waited for, ...
    std::string name;  // the command's name, 15 bytes at most
};

// Every process there is now; one that ends while the list is read is left out.
std::vector<ProcessEntry> ListProcesses();

}  // namespace vantelo
