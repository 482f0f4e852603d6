/*
 * Converts speeds between km/h and m/s (a factor of 3.6), feet to metres, and a radius to its
 * circumference.
 */
#include "framework/core/math/Units.h"

namespace yarlo::math {

double kphToMps(double kph) { return kph / 3.6; }
float kphToMps(float kph) { return kph / 3.6f; }
float mpsToKph(float mps) { return mps * 3.6f; }
double feet2Meters(double feet) { return feet * 0.3048; }
double radiusToCircumference(double radius) { return radius * 6.283185307179586; }

}  // namespace yarlo::math
