#include "plugin/windows/AirportTracker.h"

#include "framework/airport/AirportDb.h"
#include "framework/core/math/Angles.h"
#include "framework/core/ppl/DataRef.h"
#include "framework/core/util/PathComponent.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Presets.h"

#include <utility>
#include <vector>

namespace quorin {
namespace {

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

void AirportTracker::update() {
    static PPL::DataRef<double> latRef("sim/flightmodel/position/latitude", PPL::ReadOnly);
    static PPL::DataRef<double> lonRef("sim/flightmodel/position/longitude", PPL::ReadOnly);

    const double latitude = latRef;
    const double longitude = lonRef;
    if (lastLatitude != kInvalidCoordinate) {
        const double dlat = latitude - lastLatitude;
        const double dlon = longitude - lastLongitude;
        if (dlat * dlat + dlon * dlon < kMovementThreshold)
            return;
    }
    lastLatitude = latitude;
    lastLongitude = longitude;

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
    takeOver(*airport, isCustom);
}

void AirportTracker::takeOver(const yarlo::Airport& airport, bool isCustom) {
    const std::string icao = airport.getICAO();
    std::vector<std::string> runwayNames;
    std::vector<Camera::Runway> runways;
    for (const auto& runway : airport.getRunways()) {
        const auto& codes = runway->getCode();
        const auto& ends = runway->getRunwayEndCoord();
        const glm::dvec2 headings = yarlo::math::headingsFromCoordinates({ends[0].first, ends[0].second},
                                                                         {ends[1].first, ends[1].second});
        for (std::size_t end = 0; end < 2; ++end) {
            std::string name = "RWY" + codes[end];
            runwayNames.push_back(name);
            runways.push_back({std::move(name), headings[end], ends[end].first, ends[end].second});
        }
    }

    const std::filesystem::path customFolder =
        isCustom ? customPresetsFolder(simulatorRoot, airport.getWuxPath()) : std::filesystem::path{};

    const auto latitude = static_cast<float>(airport.getLatitude());
    const auto longitude = static_cast<float>(airport.getLongitude());
    const auto elevation = static_cast<float>(airport.getElevation());
    presets->loadAirport(icao, runwayNames, customFolder);
    cinemaPresets->setAirportPosition(latitude, longitude, elevation);
    camera->setAirportPos(latitude, longitude, elevation);
    // An ident that is not one plain name leads nowhere, so no folder is read for it.
    camera->setCustomAirportPresetsPath(yarlo::util::isPlainPathComponent(icao) ? customFolder / icao
                                                                               : std::filesystem::path{});
    camera->setRunways(std::move(runways));
    const auto tower = groundPosition(airport.getViewpoint());
    camera->setTowerPosition(tower.x, tower.y, tower.z);
    const auto beacon = groundPosition(airport.getLightBeacon());
    camera->setLightBeaconPosition(beacon.x, beacon.y, beacon.z);
    std::vector<Camera::GroundPosition> windsocks;
    for (const auto& windsock : airport.getWindsocks())
        windsocks.push_back(groundPosition(*windsock));
    camera->setWindsockPositions(std::move(windsocks));
    if (onAirportChanged)
        onAirportChanged();
    currentAirportIcao = icao;
    currentAirportCustom = isCustom;
}

}  // namespace quorin
