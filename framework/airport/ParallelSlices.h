#pragma once
// Work over a range split into contiguous slices, one per processor.
#include <algorithm>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace yarlo {

// Calls work(begin, end) for slices that cover [0, count), each of at least `minSlice` items (fewer
// slices when there is little to do), the first on the calling thread; returns when all have ended.
// `work` must not throw.
template <typename Work>
void forEachSlice(std::size_t count, std::size_t minSlice, const Work& work) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices = std::clamp<std::size_t>(count / std::max<std::size_t>(minSlice, 1), 1, cores);
    const std::size_t slice = (count + slices - 1) / slices;
    std::vector<std::future<void>> running;
    running.reserve(slices);
    for (std::size_t begin = slice; begin < count; begin += slice) {
        const std::size_t end = std::min(count, begin + slice);
        try {
            running.push_back(std::async(std::launch::async, [&work, begin, end] { work(begin, end); }));
        } catch (const std::system_error&) {
            work(begin, end);   // no thread to be had: done here
        }
    }
    work(0, std::min(count, slice));
    for (auto& done : running)
        done.wait();
}

}  // namespace yarlo
