/*
 * Keeps an airport's start-up locations either as shared objects or in a compact store, switching
 * between the two under compactMutex while the atomic startupLocsPacked flag tells readers which
 * form is current. Readers add compactly, packParts compacts object locations after a read, and
 * getStartupLocations unpacks on first use, linking each made location to the airport that
 * linkParts recorded. Coordinate updates and the render phases go to the taxi network when there
 * is one.
 */
#include "framework/airport/Airport.h"

#include "framework/airport/CompactStartupLocations.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace yarlo {

Airport::Airport() = default;
Airport::~Airport() = default;

void Airport::addRunway(const Runway& runway) { runways.push_back(std::make_shared<Runway>(runway)); }

void Airport::addWindsock(const Coordinate& windsock) { windsocks.push_back(std::make_shared<Coordinate>(windsock)); }

void Airport::addStartupLoc(const StartupLocationModel& location) {
    // Unpacks first, so a packed store never sits in front of objects added later and the order of
    // additions is kept.
    unpackStartupLocs();
    startupLocs.push_back(std::make_shared<StartupLocationModel>(location));
}

void Airport::addCompactStartupLoc(const StartupLocationModel& location) {
    std::unique_lock lock(compactMutex);
    // A store is started only while no object locations exist; once it refuses a location,
    // addStartupLoc unpacks it, so that location and all later ones become objects in order.
    if (!compactStartupLocs && startupLocs.empty())
        compactStartupLocs = std::make_unique<CompactStartupLocations>();
    if (compactStartupLocs && compactStartupLocs->add(location)) {
        startupLocsPacked.store(true, std::memory_order_release);
        return;
    }
    // Released before addStartupLoc, which takes compactMutex itself while unpacking.
    lock.unlock();
    addStartupLoc(location);
}

void Airport::adoptCompactStartupLocs(std::unique_ptr<CompactStartupLocations> locations) {
    unpackStartupLocs();
    std::lock_guard lock(compactMutex);
    // The previous store was just unpacked into the objects, so clearing them drops every earlier
    // location in favour of `locations`.
    startupLocs.clear();
    compactStartupLocs = std::move(locations);
    startupLocsPacked.store(compactStartupLocs != nullptr, std::memory_order_release);
}

void Airport::unpackCompactStartupLocs() const {
    std::lock_guard lock(compactMutex);
    if (!compactStartupLocs)
        return;
    startupLocs.reserve(startupLocs.size() + compactStartupLocs->locations.size());
    // Each location is made linked to `self`, the airport that linkParts stored.
    for (const auto& location : compactStartupLocs->locations)
        startupLocs.push_back(compactStartupLocs->make(location, self));
    compactStartupLocs.reset();
    startupLocsPacked.store(false, std::memory_order_release);
}

std::size_t Airport::getStartupLocationCount() const {
    // Counts from the store without unpacking it.
    if (startupLocsPacked.load(std::memory_order_acquire)) {
        std::lock_guard lock(compactMutex);
        if (compactStartupLocs)
            return compactStartupLocs->locations.size();
    }
    return startupLocs.size();
}

void Airport::packParts() {
    if (taxiNetwork)
        taxiNetwork->packContents();
    if (startupLocsPacked.load(std::memory_order_acquire))
        return;
    auto arrays = std::make_unique<CompactStartupLocations>();
    arrays->locations.reserve(startupLocs.size());
    for (const auto& location : startupLocs)
        if (!location || location.use_count() != 1 || !location->getAirport().expired() || !arrays->add(*location))
            return;
    arrays->shrink();
    // Emptied first, so adoptCompactStartupLocs finds nothing packed to unpack and nothing stale
    // to keep.
    startupLocs = {};
    adoptCompactStartupLocs(std::move(arrays));
}

void Airport::linkParts(const std::shared_ptr<Airport>& owner) {
    {
        std::lock_guard lock(compactMutex);
        self = owner;
        for (const auto& location : startupLocs)
            location->setAirport(owner);
    }
    if (taxiNetwork)
        taxiNetwork->setAirport(owner);
}

void Airport::clearRecordFields() {
    name.clear();
    icao.clear();
    iata.clear();
    wuxSupport = false;
    wuxPath.clear();
    longitude = 0.0;
    latitude = 0.0;
    elevation = 0.0;
    runways.clear();
    viewpoint = Coordinate();
    lightBeacon = Coordinate();
    windsocks.clear();
    // Drops both the packed store and any object locations.
    adoptCompactStartupLocs(nullptr);
    taxiNetwork.reset();
}

void Airport::setTaxiNetwork(TaxiRoutingNetwork* network) { taxiNetwork.reset(network); }

std::shared_ptr<StartupLocationModel> Airport::getNearestStartupLocation(const glm::dvec2& p) const {
    std::shared_ptr<StartupLocationModel> nearest;
    double best = std::numeric_limits<double>::max();
    for (const auto& location : getStartupLocations()) {
        // Locations hold longitude in x and latitude in y while p holds them the other way round,
        // hence the crossed subtraction; e.g. p = (50, 8) and a location at (8.1, 50) give dLat 0,
        // dLon 0.1 and a distance of 0.1 degrees.
        const glm::dvec3 at = location->getLocation();   // longitude, latitude, heading
        const double dLat = at.y - p.x;
        const double dLon = at.x - p.y;
        const double distance = std::sqrt(dLat * dLat + dLon * dLon);
        // The strict comparison keeps the first of equally near locations.
        if (!nearest || distance < best) {
            nearest = location;
            best = distance;
        }
    }
    return nearest;
}

void Airport::updateLocalCoords(const glm::vec2& p) {
    // Moves of 0.0001 or less are ignored, so the network is not recomputed on every small change.
    if (glm::distance(p, localCoordsReference) <= 0.0001f)
        return;
    logger::LogService::getInstance().log(logger::LogService::debug, "airport", "updating local coords");
    if (taxiNetwork)
        taxiNetwork->updateLocalCoords();
    // The reference moves only after a recompute, so slow drift adds up until it passes the
    // threshold.
    localCoordsReference = p;
}

void Airport::onRenderPhasePostModern3D(const gfx::RenderParams& params) {
    if (taxiNetwork)
        taxiNetwork->onRenderPhasePostModern3D(params);
}

void Airport::onRenderPhasePostWindow(const gfx::RenderParams& params) {
    if (taxiNetwork)
        taxiNetwork->onRenderPhasePostWindow(params);
}

}  // namespace yarlo
