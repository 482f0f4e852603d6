// The user's aircraft model and its placement.
#include "core.h"

#include <XPLMGraphics.h>
#include <XPLMPlanes.h>
#include <simctl/datarefs.h>
#include <simctl/planes.h>

#include <cstring>
#include <string>

namespace simctl {
namespace {

// The SDK's documented buffer sizes for the name and the path.
constexpr std::size_t kNameBuffer = 256;
// Passed to copyText as the whole buffer size, so the text keeps at most one character fewer than
// this.
constexpr std::size_t kPathBuffer = 512;

// Empty until setUserAircraftModel is called, and emptied again on reset.
std::filesystem::path& userModel() {
    static std::filesystem::path model;
    return model;
}

detail::AreaHooks hooks([] { userModel().clear(); });

// Truncates rather than overflowing: with size 256, a 300-character text becomes 255 characters
// plus the terminator. A null out is ignored.
void copyText(const std::string& text, char* out, std::size_t size) {
    if (!out)
        return;
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

void setUserAircraftModel(const std::filesystem::path& acfPath) { userModel() = acfPath; }

// The local coordinates come from the same latitude, longitude and elevation, so the global and
// local position datarefs agree. The heading goes to psi.
void placeUserAircraft(double latitude, double longitude, double elevationMetres, float headingDegrees) {
    double x = 0, y = 0, z = 0;
    XPLMWorldToLocal(latitude, longitude, elevationMetres, &x, &y, &z);
    setDouble("sim/flightmodel/position/latitude", latitude);
    setDouble("sim/flightmodel/position/longitude", longitude);
    setDouble("sim/flightmodel/position/elevation", elevationMetres);
    setDouble("sim/flightmodel/position/local_x", x);
    setDouble("sim/flightmodel/position/local_y", y);
    setDouble("sim/flightmodel/position/local_z", z);
    setFloat("sim/flightmodel/position/psi", headingDegrees);
}

}  // namespace simctl

// Always reports one aircraft, which is also the only active one, and no plug-in controlling the
// others.
XPLM_API void XPLMCountAircraft(int* outTotalAircraft, int* outActiveAircraft, XPLMPluginID* outController) {
    simctl::detail::enter("XPLMCountAircraft");
    if (outTotalAircraft)
        *outTotalAircraft = 1;
    if (outActiveAircraft)
        *outActiveAircraft = 1;
    if (outController)
        *outController = XPLM_NO_PLUGIN_ID;
}

// Only XPLM_USER_AIRCRAFT gets the model; any other index gets empty strings. The file name is the
// last part of the path.
XPLM_API void XPLMGetNthAircraftModel(int inIndex, char* outFileName, char* outPath) {
    simctl::detail::enter("XPLMGetNthAircraftModel", "{}", inIndex);
    const std::filesystem::path model = inIndex == XPLM_USER_AIRCRAFT ? simctl::userModel() : std::filesystem::path();
    simctl::copyText(model.filename().string(), outFileName, simctl::kNameBuffer);
    simctl::copyText(model.string(), outPath, simctl::kPathBuffer);
}
