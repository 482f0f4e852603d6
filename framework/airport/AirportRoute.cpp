/*
 * Plans a ground route from a position and heading to a startup location by passing the location's
 * stored longitude, latitude and heading to the airport's taxi network.
 */
#include "framework/airport/Airport.h"
#include "framework/airport/GroundRoute.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"

namespace yarlo {

std::shared_ptr<GroundRoute> Airport::getRoute(const glm::dvec2& from, float heading,
                                               const std::shared_ptr<StartupLocationModel>& location,
                                               const AircraftWidthCode& widthCode, double approachDistance) const {
    // Without a taxi network there is nothing to route over, so no route is returned; `location`
    // is dereferenced below without a check and must not be null.
    if (!taxiNetwork)
        return nullptr;
    const glm::dvec3 parking = location->getLocation();   // longitude, latitude, heading
    // The float heading is widened to double to match the parking heading taken from the location.
    return taxiNetwork->calculateParkingRoute(from, static_cast<double>(heading), glm::dvec2(parking.x, parking.y),
                                              parking.z, widthCode, approachDistance);
}

}  // namespace yarlo
