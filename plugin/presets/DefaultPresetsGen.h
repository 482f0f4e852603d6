#pragma once
// Writes the eight default presets of the user aircraft (four interior views placed from the
// pilot's eye point, four exterior cameras around the aircraft) into a preset root.
#include "plugin/camera/ViewPoint.h"
#include "plugin/camera/ViewingMode.h"

#include <filesystem>
#include <string>

namespace quorin {

class DefaultPresetsGen {
public:
    void setDirPath(const std::filesystem::path& path) { dirPath = path; }
    void setAircraftId(const std::string& id) { aircraftId = id; }

    // Writes <root>/<aircraft id>/<mode in lower case>/<name>".json" with the seven common keys
    // only, so a reader gives the view point its kind's defaults. A folder that cannot be created
    // raises std::filesystem::filesystem_error; a refused name or a failed write is logged and
    // gives false.
    bool saveView(ViewingMode mode, const std::string& name, ViewPoint viewPoint);

    // Reads the eye point from the simulator and writes the eight presets; false when any of
    // them could not be written.
    bool saveForCurrentAircraft();

private:
    std::filesystem::path dirPath;
    std::string aircraftId;
};

}  // namespace quorin
