// The navigation database: XPLMFindNavAid and XPLMGetNavAidInfo over a list of nav aids. A reference is
// the nav aid's index in the list.
#include "core.h"

#include <XPLMNavigation.h>
#include <simctl/navigation.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace simctl {
namespace {

// A nav ref is a position in this list, so clearNavAids makes every earlier ref invalid, and the
// next addNavAid gives 0 again.
struct NavigationState {
    std::vector<NavAid> navAids;
};

NavigationState& state() {
    static NavigationState s;
    return s;
}

// A reset replaces the whole state with an empty list.
detail::AreaHooks hooks([] { state() = NavigationState{}; });

constexpr double kDegToRad = 0.017453292519943295;

// Great-circle angle between two points (haversine), in radians.
double greatCircle(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * kDegToRad;
    const double dLon = (lon2 - lon1) * kDegToRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kDegToRad) * std::cos(lat2 * kDegToRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
}

// Airports and fixes have no frequency and are not screened by one.
bool hasFrequency(XPLMNavType type) { return type != xplm_Nav_Airport && type != xplm_Nav_Fix; }

// Used only to log pointer arguments; a null becomes "(null)".
std::string text(const char* value) { return value ? value : "(null)"; }

}  // namespace

// Returns the index of the new entry; the first aid added after a clear gets 0.
XPLMNavRef addNavAid(const NavAid& navAid) {
    state().navAids.push_back(navAid);
    return static_cast<XPLMNavRef>(state().navAids.size() - 1);
}

void clearNavAids() { state().navAids.clear(); }

}  // namespace simctl

using simctl::detail::enter;

// A nav aid must pass every filter given. Its type must share a bit with inType, the name and ID
// fragments are matched as case-sensitive substrings, and the frequency must match exactly. A
// position is used only when both inLat and inLon are given.
XPLM_API XPLMNavRef XPLMFindNavAid(const char* inNameFragment, const char* inIDFragment, float* inLat, float* inLon,
                                   int* inFrequency, XPLMNavType inType) {
    enter("XPLMFindNavAid", "{}, {}, {}, {}, {}, {}", simctl::text(inNameFragment), simctl::text(inIDFragment),
          inLat ? std::to_string(*inLat) : "(null)", inLon ? std::to_string(*inLon) : "(null)",
          inFrequency ? std::to_string(*inFrequency) : "(null)", inType);
    const auto& navAids = simctl::state().navAids;
    const bool byPosition = inLat && inLon;
    XPLMNavRef found = XPLM_NAV_NOT_FOUND;
    double best = 0.0;
    for (std::size_t i = 0; i < navAids.size(); ++i) {
        const simctl::NavAid& aid = navAids[i];
        if ((aid.type & inType) == 0)
            continue;
        // Airports and fixes pass a frequency filter whatever frequency is asked for.
        if (inFrequency && simctl::hasFrequency(aid.type) && aid.frequency != *inFrequency)
            continue;
        if (inNameFragment && aid.name.find(inNameFragment) == std::string::npos)
            continue;
        if (inIDFragment && aid.id.find(inIDFragment) == std::string::npos)
            continue;
        if (byPosition) {
            const double distance = simctl::greatCircle(*inLat, *inLon, aid.latitude, aid.longitude);
            // With >=, a tie in distance keeps the earlier match.
            if (found != XPLM_NAV_NOT_FOUND && distance >= best)
                continue;
            best = distance;
        }
        found = static_cast<XPLMNavRef>(i);   // without a position, the last match wins
    }
    return found;
}

XPLM_API void XPLMGetNavAidInfo(XPLMNavRef inRef, XPLMNavType* outType, float* outLatitude, float* outLongitude,
                                float* outHeight, int* outFrequency, float* outHeading, char* outID, char* outName,
                                char* outReg) {
    enter("XPLMGetNavAidInfo", "{}", inRef);
    const auto& navAids = simctl::state().navAids;
    // A bad ref reports a fault and writes nothing to any output.
    if (inRef < 0 || static_cast<std::size_t>(inRef) >= navAids.size()) {
        simctl::detail::reportFault("XPLMGetNavAidInfo called with an invalid nav aid reference");
        return;
    }
    const simctl::NavAid& aid = navAids[static_cast<std::size_t>(inRef)];
    if (outType)
        *outType = aid.type;
    if (outLatitude)
        *outLatitude = aid.latitude;
    if (outLongitude)
        *outLongitude = aid.longitude;
    if (outHeight)
        *outHeight = aid.height;
    if (outFrequency)
        *outFrequency = aid.frequency;
    if (outHeading)
        *outHeading = aid.heading;
    if (outID)
        std::memcpy(outID, aid.id.c_str(), aid.id.size() + 1);
    if (outName)
        std::memcpy(outName, aid.name.c_str(), aid.name.size() + 1);
    // Writes 1 or 0 as a char.
    if (outReg)
        *outReg = aid.inLocalRegion ? 1 : 0;
}
