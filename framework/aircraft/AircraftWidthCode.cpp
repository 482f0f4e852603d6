/*
 * Maps a wingspan in metres to its width letter, each letter's upper bound being exclusive.
 */
#include "framework/aircraft/AircraftWidthCode.h"

namespace yarlo {

AircraftWidthCode widthCodeForWingspan(double wingspanMetres) {
    // Written negated so that NaN, which fails every comparison, also gives c.
    if (!(wingspanMetres > 0.0))
        return AircraftWidthCode::c;
    if (wingspanMetres < 15.0)
        return AircraftWidthCode::a;
    if (wingspanMetres < 24.0)
        return AircraftWidthCode::b;
    // A span of exactly 36.0 is not below 36, so it gives d.
    if (wingspanMetres < 36.0)
        return AircraftWidthCode::c;
    if (wingspanMetres < 52.0)
        return AircraftWidthCode::d;
    if (wingspanMetres < 65.0)
        return AircraftWidthCode::e;
    return AircraftWidthCode::f;
}

}  // namespace yarlo
