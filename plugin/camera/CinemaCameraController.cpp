/*
 * Runs the cinema camera. setAircraftData starts a background task for the aircraft's aerodrome
 * reference code, and checkReload, polled each frame before update, collects that code without
 * blocking and loads the shipped sequences from the folder named after it. start picks what to
 * play, and update interpolates within the current sequence, steps through the list and either
 * writes the pilot's head or fills position for the camera callback. The three sequence lists are
 * shared by these methods, and playedSequences picks one of them by mode.
 */
#include "plugin/camera/CinemaCameraController.h"

#include "framework/aircraft/ACFAircraft.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/AerodromeReferenceCode.h"
#include "plugin/camera/CameraMath.h"
#include "plugin/camera/PilotsHead.h"

#include <XPLMGraphics.h>

#include <chrono>
#include <system_error>

namespace quorin {
namespace {

namespace fs = std::filesystem;
using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:cinema_camera_controller";

// ENOTDIR means some part of the path above the last is a file, so the folder is treated as
// missing rather than as an error.
bool isMissing(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// A task that has already ended with the exception, so that the poll treats it like any other.
std::future<std::string> failedTask(std::exception_ptr error) {
    std::promise<std::string> promise;
    promise.set_exception(std::move(error));
    return promise.get_future();
}

}  // namespace

CinemaCameraController::~CinemaCameraController() {
    // A failed-task future is already ready, so this blocks only while a std::async task is still
    // running.
    if (aerodromeCodeTask.valid())
        aerodromeCodeTask.wait();
}

void CinemaCameraController::setCustomAirportPosition(double latitude, double longitude, double elevation) {
    customAirportLatitude = latitude;
    customAirportLongitude = longitude;
    customAirportElevation = elevation;
}

void CinemaCameraController::setCustomAirportPresetsPath(const fs::path& folder) {
    setAirportSequences(readAirportSequences(folder));
}

CinemaCameraController::Sequences CinemaCameraController::readAirportSequences(const fs::path& folder) {
    std::error_code ec;
    [[maybe_unused]] const auto status = fs::status(folder, ec);
    if (ec) {
        if (!isMissing(ec))
            throw fs::filesystem_error("cannot read the status of the airport's presets folder", folder, ec);
        return {};
    }
    return readSequences(folder);
}

void CinemaCameraController::setAircraftData(const std::string& id, const std::string& modelPath) {
    if (id == aircraftId)
        return;
    aircraftId = id;
    aerodromeCode.clear();
    // The new aircraft's sequences must load even if the last aircraft's already did; checkReload
    // clears this only once it holds a code.
    reloadPending = true;
    missingCodeLogged = false;

    // The task of an earlier aircraft finishes before the next one starts; its result is dropped.
    if (aerodromeCodeTask.valid())
        aerodromeCodeTask.wait();
    aerodromeCodeTask = {};

    // The model reads its datarefs here on the main thread; the task only reads the .acf file.
    std::shared_ptr<yarlo::ACFAircraft> aircraft;
    try {
        aircraft = std::make_shared<yarlo::ACFAircraft>(id, modelPath);
    } catch (...) {
        // The error is kept in a ready future, so checkReload logs it the same way as an error
        // raised inside the task.
        aerodromeCodeTask = failedTask(std::current_exception());
        return;
    }
    try {
        // Only copies of the id and the model go into the task, so it touches no member of this
        // object.
        aerodromeCodeTask = std::async(std::launch::async, [id, aircraft = std::move(aircraft)]() mutable {
            return utilities::getAerodromeReferenceCode(id, std::move(aircraft));
        });
    } catch (const std::system_error& e) {
        // No task is running now, so checkReload finds no valid future and logs the missing code
        // once.
        LogService::getInstance().log(LogService::error, kTag, "Cannot start the aerodrome code task of {}: {}", id,
                                      e.what());
    }
}

void CinemaCameraController::checkReload() {
    if (!reloadPending)
        return;
    // wait_for with a zero timeout only asks whether the result is there, so the frame is never
    // held up by the task.
    if (aerodromeCode.empty() && aerodromeCodeTask.valid() &&
        aerodromeCodeTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        try {
            // get consumes the future, so it turns invalid whether it yields a code or raises;
            // after an error the code stays empty and reaches the log below in this same call.
            aerodromeCode = aerodromeCodeTask.get();
        } catch (const std::exception& e) {
            LogService::getInstance().log(LogService::error, kTag, "No aerodrome code for aircraft {}: {}", aircraftId,
                                          e.what());
        } catch (...) {
            LogService::getInstance().log(LogService::error, kTag, "No aerodrome code for aircraft {}", aircraftId);
        }
    }
    if (aerodromeCode.empty()) {
        // Nothing more can come once no task is running; say so once for this aircraft.
        if (!aerodromeCodeTask.valid() && !missingCodeLogged) {
            missingCodeLogged = true;
            LogService::getInstance().log(LogService::error, kTag, "Invalid aircraft code: {}", aerodromeCode);
        }
        return;
    }
    reloadPending = false;
    loadSequences(path / aerodromeCode, aircraftSequences);
}

int CinemaCameraController::start(EditMode editMode) {
    positionValid = false;
    if (editMode == play) {
        mode = getSuggestedMode();
        return mode;
    }
    sequenceIndex = 0;
    sequenceTime = 0.0f;
    const bool world = editMode == editWorld;
    mode = world ? kWorldRecording : kAircraftRecording;
    // Recordings are read afresh on every start, so key frames saved since the last start are
    // played.
    loadSequences(editPath / (world ? "wrld" : "acft"), editSequences);
    return mode;
}

int CinemaCameraController::getSuggestedMode() {
    static PPL::DataRef<int> onGroundAny("sim/flightmodel/failures/onground_any", PPL::ReadOnly);
    if (airportSequences.empty())
        return kAircraftSequences;
    return onGroundAny > 0 ? kAirportSequences : kAircraftSequences;
}

ViewPoint CinemaCameraController::getInterpolatedViewPoint(const Sequences& sequences) const {
    ViewPoint vp;
    if (sequenceIndex < 0 || static_cast<std::size_t>(sequenceIndex) >= sequences.size())
        return vp;
    const Sequence& sequence = *sequences[static_cast<std::size_t>(sequenceIndex)];
    const ViewPoint& from = *sequence.from;
    const ViewPoint& to = *sequence.to;
    // u runs from 0 at the start of the sequence to 1 at its duration; with a duration of 10 and
    // 2.5 s elapsed, u = 0.25 and each field lies a quarter of the way from from to to.
    const float u = sequenceTime / sequence.duration;
    vp.x = utilities::lerp(from.x, to.x, u);
    vp.y = utilities::lerp(from.y, to.y, u);
    vp.z = utilities::lerp(from.z, to.z, u);
    vp.heading = utilities::lerpAngle(from.heading, to.heading, u);
    vp.pitch = utilities::lerp(from.pitch, to.pitch, u);
    vp.roll = utilities::lerp(from.roll, to.roll, u);
    vp.zoom = utilities::lerp(from.zoom, to.zoom, u);
    return vp;
}

void CinemaCameraController::loadSequences(const fs::path& folder, Sequences& sequences) {
    // Clearing first leaves the list empty, not holding the old folder's sequences, when reading
    // raises.
    sequences.clear();
    sequences = readSequences(folder);
}

CinemaCameraController::Sequences CinemaCameraController::readSequences(const fs::path& folder) {
    Sequences sequences = readCinemaSequences(folder);
    if (sequences.empty())
        LogService::getInstance().log(LogService::error, kTag, "Could not found cinema sequences on path: {}",
                                      folder.string());
    return sequences;
}

const CinemaCameraController::Sequences& CinemaCameraController::playedSequences() const {
    if (mode == kAircraftSequences)
        return aircraftSequences;
    if (mode == kAirportSequences)
        return airportSequences;
    return editSequences;
}

void CinemaCameraController::endOfList() {
    sequenceIndex = 0;
    // A recording plays once; the shipped and airport sequences loop.
    if ((mode == kWorldRecording || mode == kAircraftRecording) && endCallback)
        endCallback();
}

void CinemaCameraController::update(float dt) {
    const Sequences& sequences = playedSequences();
    positionValid = false;
    if (sequences.empty()) {
        // With nothing to play, time still runs: after defaultDuration (10 s) endOfList runs, so a
        // recording preview with no sequences still ends and calls back.
        sequenceTime += dt;
        if (sequenceTime >= defaultDuration) {
            sequenceTime = 0.0f;
            endOfList();
        }
        return;
    }
    // The list may have been replaced by a shorter one since the index was set.
    if (static_cast<std::size_t>(sequenceIndex) >= sequences.size()) {
        sequenceIndex = 0;
        sequenceTime = 0.0f;
    }

    const ViewPoint vp = getInterpolatedViewPoint(sequences);
    if (mode == kAirportSequences || mode == kWorldRecording) {
        double lx = 0.0, ly = 0.0, lz = 0.0;
        // The airport's position, with its elevation raised by the key frame's y, becomes local
        // coordinates; the key frame's x and z are added as offsets, while its y is already inside
        // the converted height.
        XPLMWorldToLocal(customAirportLatitude, customAirportLongitude, vp.y + customAirportElevation, &lx, &ly, &lz);
        position.x = static_cast<float>(vp.x + lx);
        position.y = static_cast<float>(ly);
        position.z = static_cast<float>(vp.z + lz);
        position.heading = vp.heading;
        position.pitch = vp.pitch;
        position.roll = vp.roll;
        position.zoom = 1.0f;
        positionValid = true;
    } else {
        // Aircraft-space sequences go to the pilot's head datarefs, so positionValid stays false
        // and the camera callback has nothing to show.
        writePilotsHead(vp.x, vp.y, vp.z, vp.heading, vp.pitch, vp.roll);
    }

    sequenceTime += dt;
    if (sequenceTime >= sequences[static_cast<std::size_t>(sequenceIndex)]->duration) {
        // The overshoot past the duration is dropped, so each sequence starts at time 0.
        sequenceTime = 0.0f;
        if (static_cast<std::size_t>(sequenceIndex) + 1 < sequences.size())
            ++sequenceIndex;
        else
            endOfList();
    }
}

void CinemaCameraController::setEnabled(bool value) {
    CameraController::setEnabled(value);
    // If the current aircraft's code is already known, the next checkReload loads its sequences at
    // once; otherwise it waits for the task as before.
    if (value)
        reloadPending = true;
}

}  // namespace quorin
