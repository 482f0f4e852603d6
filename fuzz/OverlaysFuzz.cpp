// "overlays.json" of the preferences folder: loaded at start, used per view, saved on every change.
#include "fuzz/FuzzSupport.h"
#include "plugin/presets/Overlays.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    const auto folder = scratch() / "Output" / "preferences" / "Quorin";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    writeFile(folder / "overlays.json", bytes(data, size));
    quorin::Overlays overlays(folder);
    overlays.load();
    if (const auto* regions = overlays.getRegions("Pilot"))
        for (const auto& region : *regions)
            sink(region.left + region.top + region.right + region.bottom + static_cast<double>(region.title.size()));
    // What is saved loads back and saves to the same file.
    FUZZ_CHECK(overlays.save());
    const std::string saved = readFile(folder / "overlays.json");
    quorin::Overlays again(folder);
    again.load();
    FUZZ_CHECK(again.save());
    FUZZ_CHECK(readFile(folder / "overlays.json") == saved);
    FUZZ_CHECK(again.getShared() == overlays.getShared());
    return 0;
}
