#pragma once
// Numbers of outside files read as in the "C" locale, whatever locale the process runs in: the simulator's
// process is shared with other plug-ins, and one that calls setlocale can make strtod stop at the '.' of
// every number. Each function reads exactly what its standard namesake reads in the "C" locale (leading
// white space, a sign, decimal and hexadecimal forms, infinities and NaN; the same end, the same ERANGE).
#include <string>

namespace yarlo::util {

double strtodC(const char* text, char** end);
float strtofC(const char* text, char** end);
// As std::stod: std::invalid_argument("stod") when nothing converts, std::out_of_range("stod") on ERANGE.
double stodC(const std::string& text);

}  // namespace yarlo::util
