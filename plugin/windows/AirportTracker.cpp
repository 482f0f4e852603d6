#include "plugin/windows/AirportTracker.h"

#include "framework/airport/AirportDb.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/math/Angles.h"
#include "framework/core/ppl/DataRef.h"
#include "framework/core/util/PathComponent.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Presets.h"

#include <XPLMProcessing.h>

#include <utility>
#include <vector>

namespace quorin {
namespace {

using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:airport";
constexpr std::string_view kWuxFileName = "wux.xml";

Camera::GroundPosition groundPosition(const yarlo::Coordinate& coordinate) {
    return {coordinate.getLatitude(), coordinate.getLongitude(), coordinate.getElevation()};
}

}  // namespace

AirportTracker::AirportTracker(std::shared_ptr<yarlo::AirportDb> airportDb, std::shared_ptr<Camera> camera,
                               std::shared_ptr<Presets> presets, std::shared_ptr<CinemaPresets> cinemaPresets,
                               std::filesystem::path simulatorRoot, std::function<void()> onAirportChanged)
    : airportDb(std::move(airportDb)),
      camera(std::move(camera)),
      presets(std::move(presets)),
      cinemaPresets(std::move(cinemaPresets)),
      simulatorRoot(std::move(simulatorRoot)),
      onAirportChanged(std::move(onAirportChanged)) {
    // While the database loads, the nearest airport comes from the simulator's nav aids and may be
    // the default one of an ident that a custom pack also has: look again once it has finished.
    if (this->airportDb)
        finishedLoadingConnection = this->airportDb->finishedLoading.connect([this] { lastLatitude = kInvalidCoordinate; });
}

AirportTracker::~AirportTracker() {
    if (airportDb)
        airportDb->finishedLoading.disconnect(finishedLoadingConnection);
}

std::filesystem::path AirportTracker::customPresetsFolder(const std::filesystem::path& simulatorRoot,
                                                          const std::string& wuxPath) {
    std::string folder = wuxPath;
    const auto at = folder.find(kWuxFileName);
    if (at == std::string::npos)
        return {};
    folder.erase(at, kWuxFileName.size());
    return simulatorRoot / folder / "Quorin" / "presets";
}

// The new airport as the camera and the stores take it.
struct AirportTracker::HandOver {
    std::string icao;
    bool isCustom = false;
    std::vector<std::string> runwayNames;
    std::vector<Camera::Runway> runways;
    std::filesystem::path customFolder;
    float latitude = 0.0f, longitude = 0.0f, elevation = 0.0f;
    CinemaCameraController::Sequences cinemaSequences;
    Camera::GroundPosition tower{0.0};
    Camera::GroundPosition beacon{0.0};
    std::vector<Camera::GroundPosition> windsocks;
};

void AirportTracker::update() {
    static PPL::DataRef<double> latRef("sim/flightmodel/position/latitude", PPL::ReadOnly);
    static PPL::DataRef<double> lonRef("sim/flightmodel/position/longitude", PPL::ReadOnly);

    const double latitude = latRef;
    const double longitude = lonRef;
    if (lastLatitude != kInvalidCoordinate) {
        const double dlat = latitude - lastLatitude;
        const double dlon = longitude - lastLongitude;
        const bool moved = dlat * dlat + dlon * dlon >= kMovementThreshold;
        if (!moved && !(retryAt && XPLMGetElapsedTime() >= *retryAt))
            return;
    }
    lastLatitude = latitude;
    lastLongitude = longitude;
    retryAt.reset();

    if (!airportDb)
        return;
    bool isCustom = false;
    const std::shared_ptr<yarlo::Airport> airport = airportDb->getNearestAirport(latitude, longitude, &isCustom);
    if (!airport)
        return;
    const std::string icao = airport->getICAO();
    // The same ident from the other kind of scenery is another airport: its presets folder differs.
    const bool sameAirport =
        icao == currentAirportIcao && (currentAirportIcao.empty() || isCustom == currentAirportCustom);
    if (sameAirport)
        return;
    try {
        takeOver(gather(*airport, isCustom));
        loggedFailure.clear();
    } catch (const std::exception& e) {
        // The airport before stays current; the hand-over is tried again after a move or a second.
        retryAt = XPLMGetElapsedTime() + kRetryInterval;
        std::string failure = icao + ": " + e.what();
        if (failure != loggedFailure) {
            LogService::getInstance().log(LogService::error, kTag, "Cannot take over the airport {}", failure);
            loggedFailure = std::move(failure);
        }
    }
}

AirportTracker::HandOver AirportTracker::gather(const yarlo::Airport& airport, bool isCustom) const {
    HandOver next;
    next.icao = airport.getICAO();
    next.isCustom = isCustom;
    for (const auto& runway : airport.getRunways()) {
        const auto& codes = runway->getCode();
        const auto& ends = runway->getRunwayEndCoord();
        const glm::dvec2 headings = yarlo::math::headingsFromCoordinates({ends[0].first, ends[0].second},
                                                                         {ends[1].first, ends[1].second});
        for (std::size_t end = 0; end < 2; ++end) {
            std::string name = "RWY" + codes[end];
            next.runwayNames.push_back(name);
            next.runways.push_back({std::move(name), headings[end], ends[end].first, ends[end].second});
        }
    }
    next.customFolder = isCustom ? customPresetsFolder(simulatorRoot, airport.getWuxPath()) : std::filesystem::path{};
    next.latitude = static_cast<float>(airport.getLatitude());
    next.longitude = static_cast<float>(airport.getLongitude());
    next.elevation = static_cast<float>(airport.getElevation());
    // An ident that is not one plain name leads nowhere, so no folder is read for it.
    next.cinemaSequences = Camera::readAirportSequences(
        yarlo::util::isPlainPathComponent(next.icao) ? next.customFolder / next.icao : std::filesystem::path{});
    next.tower = groundPosition(airport.getViewpoint());
    next.beacon = groundPosition(airport.getLightBeacon());
    for (const auto& windsock : airport.getWindsocks())
        next.windsocks.push_back(groundPosition(*windsock));
    return next;
}

void AirportTracker::takeOver(HandOver&& next) {
    // Nothing here reads the disk but the preset store, which logs its own failures and never raises.
    presets->loadAirport(next.icao, next.runwayNames, next.customFolder);
    cinemaPresets->setAirportPosition(next.latitude, next.longitude, next.elevation);
    camera->setAirportPos(next.latitude, next.longitude, next.elevation);
    camera->setAirportSequences(std::move(next.cinemaSequences));
    camera->setRunways(std::move(next.runways));
    camera->setTowerPosition(next.tower.x, next.tower.y, next.tower.z);
    camera->setLightBeaconPosition(next.beacon.x, next.beacon.y, next.beacon.z);
    camera->setWindsockPositions(std::move(next.windsocks));
    // Current only once the UI has been told: a failure to tell it is tried again at the next step.
    if (onAirportChanged)
        onAirportChanged();
    currentAirportIcao = next.icao;
    currentAirportCustom = next.isCustom;
}

}  // namespace quorin
