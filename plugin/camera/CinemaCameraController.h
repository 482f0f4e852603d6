#pragma once
// Plays cinema sequences: timed camera moves from one key frame to the next. Shipped sequences for
// the user's aircraft (chosen by its aerodrome reference code letter) and the recording in aircraft
// space play through the pilot's-head datarefs; the current airport's sequences and the recording in
// world space play through the camera-control callback, which takes getPosition.
#include "plugin/camera/CameraController.h"
#include "plugin/camera/CinemaFiles.h"
#include "plugin/camera/ViewPoint.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

class CinemaCameraController : public CameraController {
public:
    enum EditMode : std::int32_t { play = 0, editWorld = 1, editAircraft = 2 };

    // Playback modes, as start answers them.
    static constexpr int kAircraftSequences = 0;
    static constexpr int kAirportSequences = 1;
    static constexpr int kWorldRecording = 2;
    static constexpr int kAircraftRecording = 3;

    using Sequence = CinemaSequence;
    using Sequences = std::vector<std::shared_ptr<Sequence>>;

    CinemaCameraController() = default;
    // Waits until a running aerodrome-code task has finished.
    ~CinemaCameraController() override;
    CinemaCameraController(const CinemaCameraController&) = delete;
    CinemaCameraController& operator=(const CinemaCameraController&) = delete;

    // Runs after a previewed recording has played through once.
    void setEndCallback(std::function<void()> callback) { endCallback = std::move(callback); }
    // The shipped sequences, one folder per code letter.
    void setPath(std::filesystem::path folder) { path = std::move(folder); }
    // The recordings, in its sub-folders "wrld" and "acft".
    void setEditPath(std::filesystem::path folder) { editPath = std::move(folder); }
    void setCustomAirportPosition(double latitude, double longitude, double elevation);
    // Loads the current airport's sequences from its custom presets folder; a missing folder clears
    // them. Another status error raises std::filesystem::filesystem_error and keeps the ones before.
    void setCustomAirportPresetsPath(const std::filesystem::path& folder);
    // The two halves of it: the reading, which may raise, and the hand-over, which does not.
    static Sequences readAirportSequences(const std::filesystem::path& folder);
    void setAirportSequences(Sequences sequences) noexcept { airportSequences = std::move(sequences); }

    // A new user aircraft: its model is built here, on the main thread, and its aerodrome reference
    // code is worked out on a thread of its own. The same id again changes nothing.
    void setAircraftData(const std::string& aircraftId, const std::string& modelPath);
    // The per-frame poll: takes the code once it is ready (never waits) and loads the aircraft's
    // sequences for it.
    void checkReload();

    // Starts playback and answers the playback mode: the airport's sequences while on the ground at
    // an airport that has some, else the aircraft's; or a recording, read from its folder afresh.
    int start(EditMode editMode);
    int getSuggestedMode();
    int getMode() const { return mode; }

    ViewPoint getInterpolatedViewPoint(const Sequences& sequences) const;
    // Fills the list from a folder of sequence files; an empty result is logged.
    void loadSequences(const std::filesystem::path& folder, Sequences& sequences);
    static Sequences readSequences(const std::filesystem::path& folder);

    void update(float dt) override;
    // Enabling also asks for the aircraft's sequences to be loaded again.
    void setEnabled(bool value) override;

    // Whether the last update placed the camera (an airport sequence or a world recording being
    // played); otherwise getPosition holds nothing to show.
    bool hasPosition() const { return positionValid; }

private:
    const Sequences& playedSequences() const;
    void endOfList();

    std::function<void()> endCallback;
    float defaultDuration = kDefaultCinemaDuration;
    Sequences aircraftSequences;
    Sequences airportSequences;
    Sequences editSequences;
    std::filesystem::path path;
    std::filesystem::path editPath;
    int sequenceIndex = 0;
    float sequenceTime = 0.0f;
    std::string aircraftId;
    std::string aerodromeCode;
    std::future<std::string> aerodromeCodeTask;
    bool reloadPending = false;
    double customAirportLatitude = 0.0;
    double customAirportLongitude = 0.0;
    double customAirportElevation = 0.0;
    int mode = kAircraftSequences;
    // The aircraft whose missing code has been logged; the poll keeps running but logs it once.
    bool missingCodeLogged = false;
    bool positionValid = false;
};

}  // namespace quorin
