// The user aircraft's .acf file: read and measured off the main thread for the aerodrome reference
// code that picks the cinema sequences.
#include "framework/aircraft/ACFAircraft.h"
#include "fuzz/Simulator.h"
#include "plugin/camera/AerodromeReferenceCode.h"

#include <simctl/datarefs.h>

#include <memory>

namespace {

std::filesystem::path acfFile() { return quorin::fuzz::scratch() / "Aircraft" / "Fuzz" / "Fuzz.acf"; }
std::shared_ptr<yarlo::ACFAircraft> aircraft;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorin::fuzz::startSimulator();
    quorin::fuzz::writeFile(acfFile(), "");
    // Built on the main thread as the cinema controller builds it; only loadOutline reads the file.
    aircraft = std::make_shared<yarlo::ACFAircraft>("Fuzz.acf", acfFile().string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    writeFile(acfFile(), bytes(data, size));
    aircraft->loadOutline();
    const double wingspan = aircraft->getWingspan();
    sink(aircraft->getLength() + static_cast<double>(aircraft->getWidthCode()));
    const std::string code = quorin::utilities::aerodromeReferenceCode("Fuzz", wingspan);
    FUZZ_CHECK(code.empty() || (code.size() == 1 && code[0] >= 'A' && code[0] <= 'F'));
    return 0;
}
