#include "web/crash_allowance.h"

#include <algorithm>

namespace vantelo {

bool CrashAllowance::ReloadAfterEndAt(Clock::time_point now) {
    if (!lastEnd_) {
        lastEnd_ = now;
        return true;
    }
    const bool soonAgain = now - *lastEnd_ < quietTime_;
    lastEnd_ = now;
    quietTime_ = std::min(quietTime_ * 2, kLongestQuietTime);
    return !soonAgain;
}

}  // namespace vantelo
