// apt.dat files: the reader the loader thread runs over every scenery pack, and the airports it makes.
// The file is read as the loader reads it (line by line: a file of this size fits in one block), and
// again in parallel blocks small enough that it is cut at its airports; both readings give the same
// airports.
#include "framework/airport/AptFileReader.h"
#include "fuzz/AirportUse.h"

#include <atomic>

namespace {

yarlo::AptFileReader::Result readApt(const std::filesystem::path& file, const yarlo::AptFileReader::Options& options) {
    std::atomic<bool> stop{false};
    auto result = yarlo::AptFileReader::read(file, true, (quorin::fuzz::scratch() / "wux.xml").string(), stop, options);
    FUZZ_CHECK(result.opened && result.complete);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    const auto file = scratch() / "Earth nav data" / "apt.dat";
    writeFile(file, bytes(data, size));
    const auto whole = readApt(file, {2, 1 << 16});
    const auto cut = readApt(file, {2, 4096});
    FUZZ_CHECK(cut.airports.size() == whole.airports.size());
    for (const auto& [icao, airport] : cut.airports) {
        FUZZ_CHECK(airport != nullptr);
        FUZZ_CHECK(airport->getICAO() == icao);
        const auto same = whole.airports.find(icao);
        FUZZ_CHECK(same != whole.airports.end());
        FUZZ_CHECK(yarlo::writeAirportRecord(*same->second) == yarlo::writeAirportRecord(*airport));
        useAirport(*airport);
    }
    return 0;
}
