#pragma once
// Whole-text matchers for the .acf property lines the parser keeps. Each accepts exactly the texts that
// its ECMAScript pattern (given above it) matches as a whole and yields the same groups, as views into
// the text; "." is any character but LF and CR.
#include <optional>
#include <string_view>

namespace yarlo::acf {

// "_part/([0-9]+)/_geo_xyz/([0-9]+),([0-9]+),([0-9]+).([-0-9.]+)"
struct GeometryMatch {
    std::string_view part, station, point, component, value;
};
std::optional<GeometryMatch> matchGeometry(std::string_view text);

// "_part/([0-9]+)/<property>.([0-9]+)" when `wholeNumber`, else "_part/([0-9]+)/<property>.([-0-9.]+)"
struct PartValueMatch {
    std::string_view part, value;
};
std::optional<PartValueMatch> matchPartValue(std::string_view text, std::string_view property, bool wholeNumber);

// "_wing/([0-9]+)/([^ \t]+)[ \t](.*)"
struct WingMatch {
    std::string_view wing, key, value;
};
std::optional<WingMatch> matchWing(std::string_view text);

// "<property>.([-0-9.]+)", e.g. "acf/_cgX.([-0-9.]+)"
std::optional<std::string_view> matchValue(std::string_view text, std::string_view property);

}  // namespace yarlo::acf
