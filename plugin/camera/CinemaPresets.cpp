/*
 * Records the current camera into sequence 1 of a recording. The space member picks the "wrld" or
 * "acft" sub-folder of folder; saveViewPoint turns the camera into a view point relative to the
 * aircraft or to the airport set by setAirportPosition and writes it as key frame slot, saveData
 * and removeData manage the duration file, and removeTempFiles deletes the whole folder.
 */
#include "plugin/camera/CinemaPresets.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/AtomicFile.h"
#include "plugin/camera/PoseConversions.h"

#include <XPLMCamera.h>

#include <system_error>

namespace quorin {
namespace {

namespace fs = std::filesystem;
using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:cinema_presets";
constexpr int kRecordedSequence = 1;

bool isMissing(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

}  // namespace

CinemaPresets::CinemaPresets(fs::path folder) : folder(std::move(folder)) {}

void CinemaPresets::setAirportPosition(float latitude, float longitude, float elevation) {
    airportLatitude = latitude;
    airportLongitude = longitude;
    airportElevation = elevation;
}

fs::path CinemaPresets::getTargetDir(bool create) {
    const fs::path dir = folder / (space == world ? "wrld" : "acft");
    std::error_code ec;
    const auto status = fs::status(dir, ec);
    if (fs::exists(status))
        return dir;
    // Only a missing folder may be created; a status that could not be read raises with its error
    // code.
    if (status.type() != fs::file_type::not_found)
        throw fs::filesystem_error("cannot read the status of the cinema folder", dir, ec);
    // create_directories also makes missing parents and raises on failure; removeData passes false
    // because it only deletes.
    if (create)
        fs::create_directories(dir);
    return dir;
}

bool CinemaPresets::write(const fs::path& file, const std::string& text) {
    std::string error;
    // Failure comes back as false with an error text, which is logged here.
    if (yarlo::util::replaceFileContent(file, text, &error))
        return true;
    LogService::getInstance().log(LogService::error, kTag, "Cannot write the recording: {}", error);
    return false;
}

bool CinemaPresets::saveViewPoint(int slot) {
    XPLMCameraPosition_t camera{};
    XPLMReadCameraPosition(&camera);
    ViewPoint viewPoint;
    if (space == aircraft)
        utilities::cameraPositionToAircraftViewPoint(camera, viewPoint);
    else
        utilities::cameraPositionToAirportViewPoint(camera, viewPoint, airportLatitude, airportLongitude,
                                                    airportElevation);
    // The reader takes slots 1 and 2 as the start and end key frames.
    return write(getTargetDir(true) / cinemaKeyFrameFileName(kRecordedSequence, slot),
                 cinemaKeyFrameText(viewPoint));
}

bool CinemaPresets::saveData(const CinemaData& data) {
    const auto text = cinemaDataText(data);
    if (!text) {
        LogService::getInstance().log(LogService::error, kTag, "Refused the cinema duration {}", data.duration);
        return false;
    }
    return write(getTargetDir(true) / cinemaDataFileName(kRecordedSequence), *text);
}

void CinemaPresets::removeData() {
    // A missing file is no error; without the file the reader falls back to
    // kDefaultCinemaDuration.
    const fs::path file = getTargetDir(false) / cinemaDataFileName(kRecordedSequence);
    std::error_code ec;
    fs::remove(file, ec);
    if (ec && !isMissing(ec))
        throw fs::filesystem_error("cannot remove the cinema duration", file, ec);
}

void CinemaPresets::removeTempFiles() {
    fs::remove_all(folder);
    const fs::path temporaryFolder = folder.parent_path();
    std::error_code ec;
    // The folder above is removed as well; its absence is no error.
    fs::remove(temporaryFolder, ec);
    if (ec && !isMissing(ec))
        throw fs::filesystem_error("cannot remove the temporary folder", temporaryFolder, ec);
}

}  // namespace quorin
