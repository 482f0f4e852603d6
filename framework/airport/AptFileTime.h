#pragma once
// The last-write time of a file as the airport cache records it.
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace yarlo {

// Whole seconds since the Unix epoch (nanoseconds divided by 10^9, truncated).
inline std::uint64_t lastWriteSeconds(const std::filesystem::path& file) {
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(file));
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    return static_cast<std::uint64_t>(nanoseconds / 1000000000);
}

}  // namespace yarlo
