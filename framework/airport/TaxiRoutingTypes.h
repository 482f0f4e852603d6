/*
 * Gives each taxi routing enumeration an EnumNames specialization whose names array lists the
 * enumerators' texts in value order, so position i holds the text of value i. The readers in
 * TaxiRoutingNode.cpp and TaxiRoutingXml.cpp turn text into these values with enumFromName.
 */
#pragma once
// Enumerations of the taxi routing graph; their value names are their text forms.
#include "framework/airport/EnumNames.h"

namespace yarlo {

// "invalid" is the default type of a TaxiRoutingNode and marks a node whose type text was never
// recognised.
enum class TaxiRoutingNodeType : int { invalid = 0, dest = 1, init = 2, both = 3, junc = 4 };
enum class TaxiRoutingEdgeDirection : int { invalid = 0, twoway = 1, oneway = 2 };
enum class TaxiRoutingEdgeLocation : int { invalid = 0, taxiway = 1, runway = 2 };
enum class TaxiRoutingEdgeActiveZoneType : int { invalid = 0, arrival = 1, departure = 2, ils = 3 };

template <>
struct EnumNames<TaxiRoutingNodeType> {
    // Each array's length and order must follow its enumerators, so a new value needs its text
    // added at the same position.
    static constexpr std::array<std::string_view, 5> names{"invalid", "dest", "init", "both", "junc"};
};
template <>
struct EnumNames<TaxiRoutingEdgeDirection> {
    static constexpr std::array<std::string_view, 3> names{"invalid", "twoway", "oneway"};
};
template <>
struct EnumNames<TaxiRoutingEdgeLocation> {
    static constexpr std::array<std::string_view, 3> names{"invalid", "taxiway", "runway"};
};
template <>
struct EnumNames<TaxiRoutingEdgeActiveZoneType> {
    static constexpr std::array<std::string_view, 4> names{"invalid", "arrival", "departure", "ils"};
};

}  // namespace yarlo
