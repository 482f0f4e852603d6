#pragma once
// One airport of the scenery: identification, reference position, tower viewpoint, light beacon,
// windsocks, runways, start-up locations and taxi routing network. Built by the apt.dat reader or
// restored from the airport cache, then only read.
#include "framework/aircraft/AircraftWidthCode.h"
#include "framework/airport/Coordinate.h"
#include "framework/airport/Runway.h"

#include <glm/vec2.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

namespace yarlo {

namespace gfx {
struct RenderParams;
}

class CompactStartupLocations;
class GroundRoute;
class StartupLocationModel;
class TaxiRoutingNetwork;

class Airport {
public:
    Airport();
    ~Airport();
    Airport(const Airport&) = delete;
    Airport& operator=(const Airport&) = delete;

    std::string getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    std::string getICAO() const { return icao; }
    void setIcao(const std::string& value) { icao = value; }
    std::string getIATA() const { return iata; }
    void setIata(const std::string& value) { iata = value; }
    double getElevation() const { return elevation; }
    void setElevation(double value) { elevation = value; }
    double getLongitude() const { return longitude; }
    void setLongitude(double value) { longitude = value; }
    double getLatitude() const { return latitude; }
    void setLatitude(double value) { latitude = value; }
    bool isWuxSupported() const { return wuxSupport; }
    void setWuxSupport(bool value) { wuxSupport = value; }
    std::string getWuxPath() const { return wuxPath; }
    void setWuxPath(const std::string& value) { wuxPath = value; }

    const std::vector<std::shared_ptr<Runway>>& getRunways() const { return runways; }
    void addRunway(const Runway& runway);
    const Coordinate& getViewpoint() const { return viewpoint; }
    void setViewpoint(const Coordinate& value) { viewpoint = value; }
    const Coordinate& getLightBeacon() const { return lightBeacon; }
    void setLightBeacon(const Coordinate& value) { lightBeacon = value; }
    const std::vector<std::shared_ptr<Coordinate>>& getWindsocks() const { return windsocks; }
    void addWindsock(const Coordinate& windsock);
    const std::vector<std::shared_ptr<StartupLocationModel>>& getStartupLocations() const {
        unpackStartupLocs();
        return startupLocs;
    }
    void addStartupLoc(const StartupLocationModel& location);
    // For the readers: the location is kept compactly and made an object when the locations are first
    // asked for, then linked to the airport that `linkParts` named (not to the location's own airport).
    void addCompactStartupLoc(const StartupLocationModel& location);
    void adoptCompactStartupLocs(std::unique_ptr<CompactStartupLocations> locations);
    std::size_t getStartupLocationCount() const;
    // Moves freshly read start-up locations, taxi nodes and edges into their compact forms.
    void packParts();
    // Links the start-up locations and the network to `self`, the shared pointer that holds this airport.
    void linkParts(const std::shared_ptr<Airport>& self);
    std::shared_ptr<TaxiRoutingNetwork> getTaxiNetwork() const { return taxiNetwork; }
    // Takes ownership of the network; the previous one is released.
    void setTaxiNetwork(TaxiRoutingNetwork* network);

    // The start-up location nearest to p = (latitude, longitude), in plain degrees; the first of equals.
    std::shared_ptr<StartupLocationModel> getNearestStartupLocation(const glm::dvec2& p) const;
    // Main thread: the taxi route from `from` = (longitude, latitude) to the start-up location; empty without
    // a taxi network or a route.
    std::shared_ptr<GroundRoute> getRoute(const glm::dvec2& from, float heading,
                                          const std::shared_ptr<StartupLocationModel>& location,
                                          const AircraftWidthCode& widthCode, double approachDistance) const;

    // Appends an "airport" element with its runways, start-up locations and network to `parent`.
    pugi::xml_node appendXMLChild(pugi::xml_node& parent) const;

    // Main thread: when p moved by more than 0.0001 from the last reference, the taxi network's local
    // coordinates are recomputed.
    void updateLocalCoords(const glm::vec2& p);
    void onAirportLoaded(const glm::vec2& p) { updateLocalCoords(p); }

    virtual void onRenderPhasePostModern3D(const gfx::RenderParams& params);
    virtual void onRenderPhasePostWindow(const gfx::RenderParams& params);

    template <class Archive>
    void serialize(Archive& archive);

private:
    void unpackStartupLocs() const {
        if (startupLocsPacked.load(std::memory_order_acquire))
            unpackCompactStartupLocs();
    }
    void unpackCompactStartupLocs() const;
    template <class Archive>
    void saveStartupLocs(Archive& archive) const;
    template <class Archive>
    void loadStartupLocs(Archive& archive);
    // Back to a new airport's record fields, after a failed read.
    void clearRecordFields();
    friend void readAirportRecord(std::string_view record, Airport& airport, bool compact);

    std::string name;
    std::string icao;
    std::string iata;
    double elevation = 0.0;
    double longitude = 0.0;
    double latitude = 0.0;
    bool wuxSupport = false;
    std::string wuxPath;
    // Filled from `compactStartupLocs` on first use by const members too.
    mutable std::vector<std::shared_ptr<StartupLocationModel>> startupLocs;
    std::shared_ptr<TaxiRoutingNetwork> taxiNetwork;
    std::vector<std::shared_ptr<Runway>> runways;
    Coordinate viewpoint;
    Coordinate lightBeacon;
    std::vector<std::shared_ptr<Coordinate>> windsocks;
    glm::vec2 localCoordsReference{0.0f, 0.0f};
    std::weak_ptr<Airport> self;
    // The start-up locations while none was asked for; guarded by compactMutex.
    mutable std::mutex compactMutex;
    mutable std::unique_ptr<CompactStartupLocations> compactStartupLocs;
    mutable std::atomic<bool> startupLocsPacked{false};
};

}  // namespace yarlo
