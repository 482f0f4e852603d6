// Cinema sequence files of the shipped, scenery-pack and recording folders: the input is each key
// frame and the duration file of sequence 1; the sequences read are played as the controller plays them.
#include "fuzz/Simulator.h"
#include "plugin/camera/CameraMath.h"
#include "plugin/camera/CinemaFiles.h"
#include "plugin/camera/PoseConversions.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorin::fuzz::startSimulator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    const auto folder = scratch() / "cinema" / "C";
    for (const auto& name : {quorin::cinemaKeyFrameFileName(1, 1), quorin::cinemaKeyFrameFileName(1, 2),
                             quorin::cinemaDataFileName(1)})
        writeFile(folder / name, bytes(data, size));
    for (const auto& sequence : quorin::readCinemaSequences(folder)) {
        FUZZ_CHECK(sequence && sequence->from && sequence->to);
        FUZZ_CHECK(std::isfinite(sequence->duration) && sequence->duration > 0.0f);
        const XPLMCameraPosition_t from = quorin::utilities::viewPointToCameraPosition(*sequence->from);
        const XPLMCameraPosition_t to = quorin::utilities::viewPointToCameraPosition(*sequence->to);
        for (int step = 0; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4.0f;
            sink(quorin::utilities::lerp(from.x, to.x, t) + quorin::utilities::lerpAngle(from.heading, to.heading, t));
        }
    }
    return 0;
}
