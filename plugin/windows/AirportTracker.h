#pragma once
// Follows the airport nearest to the user's aircraft. Each frame costs two dataref reads; the
// database is asked again only after the aircraft has moved 0.1 degree since the last lookup (and
// once more when the database has finished loading). A new airport's reference position, runway
// ends, tower, beacon and windsocks go to the camera, its position to the cinema recorder, its
// ident, runway views and scenery-pack presets folder to the preset store, and then the owner is
// told that the menu structure changed.
//
// The hand-over is whole or not at all: everything that can fail (the scenery pack's folder of the
// airport is read for its cinema sequences) is gathered first, and only then is anything handed
// over. A failure is logged (once while it lasts) and leaves the airport before as it was; it is tried
// again after the next move of 0.1 degree, or after a second where the aircraft stands.
//
// Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace yarlo {
class Airport;
class AirportDb;
}  // namespace yarlo

namespace quorin {

class Camera;
class CinemaPresets;
class Presets;

class AirportTracker {
public:
    // Marks that there is no position yet; no real latitude reaches it.
    static constexpr double kInvalidCoordinate = 1000.0;
    // The squared flat distance in degrees that the aircraft must move before the next lookup.
    static constexpr double kMovementThreshold = 0.1 * 0.1;
    // Seconds of the simulator's clock after which a failed hand-over is tried again without a move.
    static constexpr float kRetryInterval = 1.0f;

    AirportTracker(std::shared_ptr<yarlo::AirportDb> airportDb, std::shared_ptr<Camera> camera,
                   std::shared_ptr<Presets> presets, std::shared_ptr<CinemaPresets> cinemaPresets,
                   std::filesystem::path simulatorRoot, std::function<void()> onAirportChanged);
    // Stops listening to the database.
    ~AirportTracker();
    AirportTracker(const AirportTracker&) = delete;
    AirportTracker& operator=(const AirportTracker&) = delete;

    // The per-frame step.
    void update();

    // The airport last taken over; empty before the first.
    const std::string& getCurrentAirportIcao() const { return currentAirportIcao; }
    bool isCurrentAirportCustom() const { return currentAirportCustom; }

    // The presets folder of a custom airport's scenery pack: the simulator root joined with the
    // folder of the pack's "wux.xml", then "Quorin"/"presets"; empty when the path names no
    // "wux.xml".
    static std::filesystem::path customPresetsFolder(const std::filesystem::path& simulatorRoot,
                                                     const std::string& wuxPath);

private:
    struct HandOver;
    // Everything the hand-over needs, read from the airport and the disk; raises when a folder cannot
    // be read.
    HandOver gather(const yarlo::Airport& airport, bool isCustom) const;
    // Hands it to the camera and the stores, tells the owner and makes the airport the current one.
    void takeOver(HandOver&& airport);

    std::shared_ptr<yarlo::AirportDb> airportDb;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinemaPresets;
    std::filesystem::path simulatorRoot;
    std::function<void()> onAirportChanged;
    int finishedLoadingConnection = 0;
    double lastLatitude = kInvalidCoordinate;
    double lastLongitude = kInvalidCoordinate;
    std::string currentAirportIcao;
    bool currentAirportCustom = false;
    // The failure last logged, until a hand-over succeeds.
    std::string loggedFailure;
    // When a failed hand-over is due to be tried again; none while nothing has failed.
    std::optional<float> retryAt;
};

}  // namespace quorin
