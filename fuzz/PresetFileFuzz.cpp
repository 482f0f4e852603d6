// Preset files of the shipped, user and scenery-pack folders, read as each viewing mode's kind and
// turned into the camera position the simulator is given.
#include "fuzz/Simulator.h"
#include "plugin/camera/PoseConversions.h"
#include "plugin/presets/PresetFile.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorin::fuzz::startSimulator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    using quorin::ViewingMode;
    const auto file = scratch() / "presets" / "A321" / "interior" / "View.json";
    writeFile(file, bytes(data, size));
    for (const ViewingMode mode : {ViewingMode::interior, ViewingMode::exterior, ViewingMode::world, ViewingMode::notSet}) {
        const auto viewPoint = quorin::readPresetFile(mode, file);
        if (!viewPoint)
            continue;
        const XPLMCameraPosition_t camera = quorin::utilities::viewPointToCameraPosition(*viewPoint);
        sink(camera.x + camera.y + camera.z + camera.heading + camera.pitch + camera.roll + camera.zoom);
        // Saved again, it reads back as the same preset.
        const auto text = quorin::presetFileText(mode, *viewPoint);
        FUZZ_CHECK(text.has_value());
        writeFile(file, *text);
        const auto again = quorin::readPresetFile(mode, file);
        FUZZ_CHECK(again != nullptr);
        FUZZ_CHECK(quorin::presetFileText(mode, *again) == text);
        writeFile(file, bytes(data, size));
    }
    return 0;
}
