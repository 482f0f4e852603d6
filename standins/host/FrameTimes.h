#pragma once
// Main-thread time of each simulator frame, and the figures the report gives of them.
#include <chrono>
#include <vector>

namespace simhost {

class FrameTimes {
public:
    // Runs one simulator frame and keeps the CPU time the calling thread spent in it.
    void runFrame();

    std::size_t count() const { return times_.size(); }
    std::chrono::nanoseconds median() const { return quantile(0.5); }
    std::chrono::nanoseconds percentile99() const { return quantile(0.99); }
    std::chrono::nanoseconds maximum() const { return quantile(1.0); }

private:
    std::chrono::nanoseconds quantile(double q) const;
    std::vector<std::chrono::nanoseconds> times_;
};

}  // namespace simhost
