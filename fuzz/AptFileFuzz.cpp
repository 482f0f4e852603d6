// apt.dat files: the reader the loader thread runs over every scenery pack, and the airports it makes.
#include "framework/airport/AptFileReader.h"
#include "fuzz/AirportUse.h"

#include <atomic>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    const auto file = scratch() / "Earth nav data" / "apt.dat";
    writeFile(file, bytes(data, size));
    std::atomic<bool> stop{false};
    const auto result = yarlo::AptFileReader::read(file, true, (scratch() / "wux.xml").string(), stop);
    FUZZ_CHECK(result.opened);
    for (const auto& [icao, airport] : result.airports) {
        FUZZ_CHECK(airport != nullptr);
        FUZZ_CHECK(airport->getICAO() == icao);
        useAirport(*airport);
    }
    return 0;
}
