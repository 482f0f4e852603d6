/*
 * Declares the unit conversions, with float and double speed overloads.
 */
#pragma once
// Unit conversions.

namespace yarlo::math {

double kphToMps(double kph);
float kphToMps(float kph);
float mpsToKph(float mps);
double feet2Meters(double feet);
double radiusToCircumference(double radius);

}  // namespace yarlo::math
