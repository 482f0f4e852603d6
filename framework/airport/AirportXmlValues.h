#pragma once
// Attribute values of the airport classes' XML form: doubles with 17 significant digits, unsigned ids,
// "true"/"false", enumerations by name. A missing attribute reads as empty text, 0 or false. Doubles are
// written and read as in the "C" locale, whatever the process's locale.
#include "framework/airport/EnumNames.h"
#include "framework/airport/TaxiRoutingNode.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace yarlo::airportxml {

void appendText(pugi::xml_node& element, const char* name, std::string_view value);
void appendDouble(pugi::xml_node& element, const char* name, double value);
void appendId(pugi::xml_node& element, const char* name, TaxiNodeId value);
void appendBool(pugi::xml_node& element, const char* name, bool value);
// The value's name; empty for a value that is no enumerator.
template <typename Enum>
void appendEnum(pugi::xml_node& element, const char* name, Enum value) {
    appendText(element, name, enumName(value));
}

std::string readText(const pugi::xml_node& element, const char* name);
// As strtod reads it in the "C" locale.
double readDouble(const pugi::xml_node& element, const char* name);
// Decimal, or hexadecimal after 0x.
TaxiNodeId readId(const pugi::xml_node& element, const char* name);
// True when the value begins with 1, t, T, y or Y.
bool readBool(const pugi::xml_node& element, const char* name);

}  // namespace yarlo::airportxml
