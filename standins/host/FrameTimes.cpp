/*
 * Times simulator frames in CPU time of the calling thread and answers quantiles of the recorded
 * times.
 */
#include "FrameTimes.h"

#include <simctl/sim.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace simhost {
namespace {

std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    // Counts CPU time of this thread only, so time spent waiting, or work done on other threads,
    // is not included.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

void FrameTimes::runFrame() {
    const auto before = threadCpuTime();
    simctl::frame();
    times_.push_back(threadCpuTime() - before);
}

std::chrono::nanoseconds FrameTimes::quantile(double q) const {
    if (times_.empty())
        return {};
    std::vector<std::chrono::nanoseconds> sorted = times_;
    // For q > 0 the index is ceil(q·n) − 1, and for q = 0 it is 0. With four times, 0.5 gives
    // index 1 and 1.0 gives index 3, the largest.
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - (q > 0 ? 1 : 0);
    const auto nth = sorted.begin() + static_cast<std::ptrdiff_t>(std::min(index, sorted.size() - 1));
    std::nth_element(sorted.begin(), nth, sorted.end());
    return *nth;
}

}  // namespace simhost
