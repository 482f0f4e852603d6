#pragma once
// The recorder of the user's own cinema sequence: the simulator's current camera saved as key
// frames, and the sequence's duration, in a temporary folder, in world space (relative to the
// current airport, sub-folder "wrld") or aircraft space (relative to the user's aircraft, "acft").
// A recording is always sequence 1.
#include "plugin/camera/CinemaFiles.h"

#include <cstdint>
#include <filesystem>

namespace quorin {

class CinemaPresets {
public:
    enum Space : std::int32_t { world = 0, aircraft = 1 };

    explicit CinemaPresets(std::filesystem::path folder);

    void setSpace(Space value) { space = value; }
    void setAirportPosition(float latitude, float longitude, float elevation);

    // <folder>/"wrld" or <folder>/"acft", created with its parents when asked and missing. A
    // status error other than a missing entry, or a failed creation, raises
    // std::filesystem::filesystem_error.
    std::filesystem::path getTargetDir(bool create);

    // Saves the simulator's camera as key frame "cinema1-<slot>.json" of the current space. A file
    // that cannot be written is logged, the old one stays, and the result is false.
    bool saveViewPoint(int slot);
    // Writes "cinema1-data.json"; a duration that is not a positive number of seconds is refused.
    bool saveData(const CinemaData& data);
    // Deletes "cinema1-data.json" of the current space, so the default duration applies again.
    void removeData();
    // Deletes every recording and then the temporary folder itself when it is empty. Errors raise
    // std::filesystem::filesystem_error (a temporary folder holding other files included).
    void removeTempFiles();

private:
    bool write(const std::filesystem::path& file, const std::string& text);

    std::filesystem::path folder;
    Space space = world;
    float airportLatitude = 0.0f;
    float airportLongitude = 0.0f;
    float airportElevation = 0.0f;
};

}  // namespace quorin
