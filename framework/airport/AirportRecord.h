#pragma once
// The airport cache record: one airport with everything it owns, in cereal's portable binary layout
// (flag byte 1, little-endian, no versions or tags; shared objects as numbered references).
#include <cstddef>
#include <string>
#include <string_view>

namespace yarlo {

class Airport;

std::string writeAirportRecord(const Airport& airport);
// The same into `out`, whose capacity is kept: writing many records through one string saves allocations.
void writeAirportRecord(const Airport& airport, std::string& out);
// The record's size in bytes, without writing it.
std::size_t airportRecordSize(const Airport& airport);

// Reads a record into a default-constructed airport. A record that is cut short, names an object it
// never defined or one of another kind throws an exception derived from std::exception; a count larger
// than the record can hold fails the same way without allocating for it. The taxi network and the
// start-up locations of a record in the writer's own form are kept compactly (made objects when asked
// for); `compact` false, or any other record, makes them objects at once. The airport is the same.
void readAirportRecord(std::string_view record, Airport& airport, bool compact = true);

}  // namespace yarlo
