/*
 * Maps an aircraft's wingspan to an aerodrome reference code letter by taking the first of six
 * ascending upper bounds that it stays below. When given the aircraft, it loads the outline first
 * to get the wingspan.
 */
#include "plugin/camera/AerodromeReferenceCode.h"

#include "framework/aircraft/ACFAircraft.h"
#include "framework/core/logger/LogService.h"

#include <array>
#include <utility>

namespace quorin::utilities {

std::string getAerodromeReferenceCode(const std::string& aircraftId, std::shared_ptr<yarlo::ACFAircraft> aircraft) {
    // Moving the argument into a local makes the call hold the given reference until it returns.
    const auto model = std::move(aircraft);
    model->loadOutline();
    return aerodromeReferenceCode(aircraftId, model->getWingspan());
}

std::string aerodromeReferenceCode(const std::string& aircraftId, double wingspan) {
    static constexpr std::array<std::pair<double, const char*>, 6> kLetters{
        {{15.0, "A"}, {24.0, "B"}, {36.0, "C"}, {52.0, "D"}, {65.0, "E"}, {80.0, "F"}}};
    // The bounds are exclusive upper limits. For example, 35.8 m passes neither 15 nor 24 but is
    // below 36, giving "C"; exactly 36.0 gives "D".
    for (const auto& [bound, letter] : kLetters)
        if (wingspan < bound)
            return letter;
    yarlo::logger::LogService::getInstance().log(yarlo::logger::LogService::error, "quorin:utilities",
                                                 "Unknown Aerodrome Reference Code for aircraft id: {} wingspan: {}",
                                                 aircraftId, wingspan);
    return "";
}

}  // namespace quorin::utilities
