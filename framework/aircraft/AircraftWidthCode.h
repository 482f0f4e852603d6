#pragma once
// Aircraft width class of the aerodrome reference code; the value names are its text form.
namespace yarlo {

enum class AircraftWidthCode : int { invalid = 0, a = 1, b = 2, c = 3, d = 4, e = 5, f = 6 };

// The ICAO wingspan limits of the letters A to F (metres; f has no upper limit). A wingspan that was
// not measured (not above 0, or NaN) counts as c.
AircraftWidthCode widthCodeForWingspan(double wingspanMetres);

}  // namespace yarlo
