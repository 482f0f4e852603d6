// The plan-view outline of the aircraft, measured from its .acf file.
#include "framework/aircraft/ACFAircraft.h"
#include "framework/aircraft/ACFParser.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/math/Math.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace yarlo {

namespace {
using logger::LogService;
constexpr const char* kTag = "acf_aircraft";
}  // namespace

void ACFAircraft::loadOutline() {
    std::error_code error;
    const auto status = std::filesystem::status(acfPath, error);
    // A missing file is not treated as an error: the outline and measurements stay as they are,
    // and no fallback is set.
    if (status.type() == std::filesystem::file_type::not_found) {
        LogService::getInstance().log(LogService::info, kTag, "Skipping ACF load");
        return;
    }
    try {
        // Any other status failure is rethrown so that the catch below sets the fallback geometry.
        if (error)
            throw std::filesystem::filesystem_error("cannot read the aircraft file's status", acfPath, error);
        ACFParser parser(acfPath);
        LogService::getInstance().log(LogService::info, kTag, "calculating aircraft outline...");
        fuselageOutline = parser.createFuselageOutline();
        leftWingOutline = parser.createLeftWingOutline();
        rightWingOutline = parser.createRightWingOutline();
        leftStabOutline = parser.createLeftStabWingOutline();
        rightStabOutline = parser.createRightStabWingOutline();
        LogService::getInstance().log(LogService::info, kTag, "done calculating aircraft outline.");
        measureOutline();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Error loading aircraft outline: {}", e.what());
        setFallbackGeometry();
    }
}

void ACFAircraft::measureOutline() {
    // The tip is the outline point with the largest x, searched from the origin, so an empty or
    // all-negative right wing leaves it at (0,0).
    rightWingTip = glm::dvec2(0.0);
    for (const glm::dvec2& point : rightWingOutline)
        if (point.x > rightWingTip.x)
            rightWingTip = point;

    // The nose comes from the fuselage alone; without it there is nothing to measure the length from.
    if (fuselageOutline.empty()) {
        LogService::getInstance().log(LogService::warn, kTag,
                                      "No fuselage in the aircraft outline, wingspan and length not measured");
        return;
    }

    // Nose and tail keep only y, with x set to 0. The nose is the smallest fuselage y, and the
    // tail is the largest y of the fuselage or the right stabilizer.
    noseTip = glm::dvec2(0.0, 1e100);
    tailTip = glm::dvec2(0.0, -1e100);
    for (const glm::dvec2& point : fuselageOutline) {
        if (point.y > tailTip.y)
            tailTip = glm::dvec2(0.0, point.y);
        if (point.y < noseTip.y)
            noseTip = glm::dvec2(0.0, point.y);
    }
    for (const glm::dvec2& point : rightStabOutline)
        if (point.y > tailTip.y)
            tailTip = glm::dvec2(0.0, point.y);

    // Example: nose y -20 and tail y 30 give length 50 and centre y 5. A wing tip at (17, 2) is
    // about 17.26 from the centre, so wingspan is about 34.5 and the radius is 25.
    length = math::distance(noseTip, tailTip);
    outlineCentre = glm::dvec2(0.0, noseTip.y + length * 0.5);
    const double toNose = math::distance(outlineCentre, noseTip);
    const double toTail = math::distance(outlineCentre, tailTip);
    const double toWingTip = math::distance(outlineCentre, rightWingTip);
    wingspan = toWingTip + toWingTip;
    outlineRadius = std::max({toNose, toTail, toWingTip});

    LogService::getInstance().log(LogService::debug, kTag, "rightWingTipPos: {} / {}", rightWingTip.x, rightWingTip.y);
    LogService::getInstance().log(LogService::debug, kTag, "Calculated radius: {}", outlineRadius);
}

void ACFAircraft::setFallbackGeometry() {
    // Length and wingspan are not set here, so they keep any earlier values.
    noseTip = glm::dvec2(0.0, -20.0);
    tailTip = glm::dvec2(0.0, 50.0);
    rightWingTip = glm::dvec2(50.0, 0.0);
    outlineCentre = glm::dvec2(0.0, 0.0);
    outlineRadius = 50.0;
}

double ACFAircraft::getWingspan() const { return wingspan; }
double ACFAircraft::getLength() const { return length; }

AircraftWidthCode ACFAircraft::getWidthCode() const { return widthCodeForWingspan(wingspan); }

}  // namespace yarlo
