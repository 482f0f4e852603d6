/*
 * Converts airport attribute values to and from XML attribute text with pugixml, writing doubles
 * with std::to_chars and reading them with the C-locale strtodC so neither direction depends on
 * the process locale.
 */
#include "framework/airport/AirportXmlValues.h"

#include "framework/core/util/CLocaleNumbers.h"

#include <charconv>

namespace yarlo::airportxml {

void appendText(pugi::xml_node& element, const char* name, std::string_view value) {
    // The view is copied into a std::string because pugixml's set_value takes a null-terminated
    // string.
    element.append_attribute(name).set_value(std::string(value).c_str());
}

void appendDouble(pugi::xml_node& element, const char* name, double value) {
    // printf's %.17g in the "C" locale.
    char text[40];
    // One byte is held back for the terminator; 17 significant digits restore any double exactly,
    // and such text with sign, point and exponent fits well within the 39 usable bytes.
    const auto written = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::general, 17);
    *written.ptr = '\0';
    element.append_attribute(name).set_value(text);
}

void appendId(pugi::xml_node& element, const char* name, TaxiNodeId value) {
    element.append_attribute(name).set_value(std::to_string(value).c_str());
}

void appendBool(pugi::xml_node& element, const char* name, bool value) {
    element.append_attribute(name).set_value(value ? "true" : "false");
}

std::string readText(const pugi::xml_node& element, const char* name) {
    return element.attribute(name).as_string();
}

double readDouble(const pugi::xml_node& element, const char* name) {
    return util::strtodC(element.attribute(name).as_string(), nullptr);
}

TaxiNodeId readId(const pugi::xml_node& element, const char* name) {
    // The wider unsigned reader is chosen at compile time, so an id larger than unsigned int is
    // not cut short.
    if constexpr (sizeof(TaxiNodeId) > sizeof(unsigned int))
        return static_cast<TaxiNodeId>(element.attribute(name).as_ullong());
    else
        return static_cast<TaxiNodeId>(element.attribute(name).as_uint());
}

bool readBool(const pugi::xml_node& element, const char* name) { return element.attribute(name).as_bool(); }

}  // namespace yarlo::airportxml
