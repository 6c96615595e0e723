#pragma once
// Both cores kept busy for as long as the object lives, as on a machine where
// other programs compete for them: `stress-ng --cpu 2`, stopped when the object
// goes, and with the test process if that dies first.
#include <sys/types.h>

namespace vantelo::test {

class CpuLoad {
public:
    CpuLoad();
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;
    // Whether the load is there: both of its workers running, not just started.
    bool running() const;

private:
    pid_t pid_ = 0;
};

}  // namespace vantelo::test
