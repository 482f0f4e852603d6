#pragma once
// The aerodrome reference code letter of the user's aircraft, from its wingspan; it selects the
// shipped cinema sequences.
#include <memory>
#include <string>

namespace yarlo {
class ACFAircraft;
}

namespace quorin::utilities {

// Reads the aircraft's outline and maps its wingspan to a letter. The aircraft is made on the
// simulator's main thread (its constructor reads datarefs); this part reads only the .acf file and
// may run on a worker thread. The aircraft is released when the call returns, unless the caller
// still holds it. An exception from reading the outline leaves the function.
std::string getAerodromeReferenceCode(const std::string& aircraftId, std::shared_ptr<yarlo::ACFAircraft> aircraft);

// "A" to "F" for wingspans below 15, 24, 36, 52, 65 and 80 m (a missing outline, -1, gives "A");
// 80 m or more, or not a number, gives the empty text and an error line naming the aircraft.
std::string aerodromeReferenceCode(const std::string& aircraftId, double wingspan);

}  // namespace quorin::utilities
