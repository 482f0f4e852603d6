#pragma once
// Number conversions of apt.dat fields with the rules of the standard text-to-number functions:
// leading blanks and a sign are accepted, the number at the start is taken and the rest ignored.
// A field without a number throws std::invalid_argument, a number out of range std::out_of_range
// (the texts "stod", "stoi", "stoul", as the standard functions give them). No allocation.
#include <string_view>

namespace yarlo::apt {

double toDouble(std::string_view field);
int toInt(std::string_view field);
unsigned long toULong(std::string_view field);

}  // namespace yarlo::apt
