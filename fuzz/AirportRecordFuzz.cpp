// Airport cache records: read back by the loader and by the nearest-airport lookup, from a cache that
// may be damaged.
#include "fuzz/AirportUse.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    auto airport = std::make_shared<yarlo::Airport>();
    try {
        yarlo::readAirportRecord(bytes(data, size), *airport);
    } catch (const std::exception&) {
        return 0;   // a damaged record: the lookup logs it and has no airport
    }
    useAirport(*airport);
    return 0;
}
