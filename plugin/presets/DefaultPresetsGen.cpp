/*
 * Writes the default preset files for the current aircraft. saveForCurrentAircraft builds eight
 * plain view points and passes each one to saveView, which checks the names, makes the folder and
 * writes the JSON. The root and the aircraft id must be set before saving, because they form the
 * first path levels.
 */
#include "plugin/presets/DefaultPresetsGen.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/ppl/DataRef.h"
#include "framework/core/util/AtomicFile.h"
#include "framework/core/util/PathComponent.h"
#include "framework/core/util/StringUtils.h"

#include <nlohmann/json.hpp>

namespace quorin {
namespace {

using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:default_presets";

// Only position and heading are set; pitch and roll stay 0 and zoom stays 1.
ViewPoint pose(float x, float y, float z, float heading) {
    ViewPoint viewPoint;
    viewPoint.x = x;
    viewPoint.y = y;
    viewPoint.z = z;
    viewPoint.heading = heading;
    return viewPoint;
}

}  // namespace

bool DefaultPresetsGen::saveView(ViewingMode mode, const std::string& name, ViewPoint viewPoint) {
    // Both strings become path parts, so each is checked before any folder is made.
    if (!yarlo::util::isPortableFileName(aircraftId) || !yarlo::util::isPortableFileName(name)) {
        LogService::getInstance().log(LogService::warn, kTag, "Refused the preset \"{}\" of the aircraft \"{}\"", name,
                                      aircraftId);
        return false;
    }
    // Example: mode interior and aircraft id A gives <root>/A/interior.
    const auto folder = dirPath / aircraftId / yarlo::util::lowercase(viewingModeToString(mode));
    std::filesystem::create_directories(folder);
    // The static type is plain ViewPoint, so the plain writer runs: the null value becomes an
    // object holding only the seven common keys.
    const nlohmann::json json = viewPoint;
    std::string error;
    if (yarlo::util::replaceFileContent(folder / (name + ".json"), json.dump() + "\n", &error))
        return true;
    LogService::getInstance().log(LogService::error, kTag, "Cannot write a default preset: {}", error);
    return false;
}

bool DefaultPresetsGen::saveForCurrentAircraft() {
    // Each reference is looked up once, on the first call, and reused on later calls.
    static PPL::DataRef<float> peXRef("sim/aircraft/view/acf_peX", PPL::ReadOnly);
    static PPL::DataRef<float> peYRef("sim/aircraft/view/acf_peY", PPL::ReadOnly);
    static PPL::DataRef<float> peZRef("sim/aircraft/view/acf_peZ", PPL::ReadOnly);
    // The interior views read the eye point afresh before each save.
    auto eye = [&](float heading) { return pose(peXRef, peYRef, peZRef, heading); };
    auto eyeHeightOnly = [&] { return pose(0.0f, peYRef, 0.0f, 0.0f); };

    // The &= lets every save run even after one fails, so all eight files are attempted and any
    // single failure makes the result false.
    bool saved = true;
    saved &= saveView(ViewingMode::interior, "Pilot", eye(0.0f));
    // Only the eye height is kept, so this view sits on the aircraft's x and z origin.
    saved &= saveView(ViewingMode::interior, "Center", eyeHeightOnly());
    saved &= saveView(ViewingMode::interior, "LookRight", eye(45.0f));
    saved &= saveView(ViewingMode::interior, "LookLeft", eye(-45.0f));
    // Front sits 30 ahead of the origin (z points aft) and is turned 180 degrees to look back
    // along the aircraft; the other three are placed 30 along the other directions.
    saved &= saveView(ViewingMode::exterior, "Front", pose(0.0f, 0.0f, -30.0f, 180.0f));
    saved &= saveView(ViewingMode::exterior, "Back", pose(0.0f, 0.0f, 30.0f, 0.0f));
    saved &= saveView(ViewingMode::exterior, "Left", pose(-30.0f, 0.0f, 0.0f, 90.0f));
    saved &= saveView(ViewingMode::exterior, "Right", pose(30.0f, 0.0f, 0.0f, -90.0f));
    return saved;
}

}  // namespace quorin
