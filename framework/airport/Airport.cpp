#include "framework/airport/Airport.h"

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
    startupLocs.push_back(std::make_shared<StartupLocationModel>(location));
}

void Airport::setTaxiNetwork(TaxiRoutingNetwork* network) { taxiNetwork.reset(network); }

std::shared_ptr<StartupLocationModel> Airport::getNearestStartupLocation(const glm::dvec2& p) const {
    std::shared_ptr<StartupLocationModel> nearest;
    double best = std::numeric_limits<double>::max();
    for (const auto& location : startupLocs) {
        const glm::dvec3 at = location->getLocation();   // longitude, latitude, heading
        const double dLat = at.y - p.x;
        const double dLon = at.x - p.y;
        const double distance = std::sqrt(dLat * dLat + dLon * dLon);
        if (!nearest || distance < best) {
            nearest = location;
            best = distance;
        }
    }
    return nearest;
}

void Airport::updateLocalCoords(const glm::vec2& p) {
    if (glm::distance(p, localCoordsReference) <= 0.0001f)
        return;
    logger::LogService::getInstance().log(logger::LogService::debug, "airport", "updating local coords");
    if (taxiNetwork)
        taxiNetwork->updateLocalCoords();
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
