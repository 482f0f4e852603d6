#pragma once
// A synthetic global apt.dat with the row mix of the simulator's own: airport headers and metadata,
// runways, pavement and linear features, signs, lights, frequencies, traffic flow rules, start-up
// locations and taxi routing networks. Small, medium and large airports in the shares of the real file.
#include <cstdint>
#include <filesystem>

namespace quorin::bench {

struct SyntheticAptDatStats {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t airports = 0;
};

// The airports are numbered from `firstAirport` on; their codes follow from their numbers.
SyntheticAptDatStats writeSyntheticAptDat(const std::filesystem::path& file, int airports, std::uint32_t seed = 1,
                                          int firstAirport = 0);

}  // namespace quorin::bench
