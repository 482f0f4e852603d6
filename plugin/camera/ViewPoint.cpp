/*
 * Converts view points to and from JSON with the nlohmann library. The writers emit the common
 * pose fields, a "viewType" name and only the settings group that matches the type. The readers
 * start from the object's current values, so absent keys keep them, unknown type names fall back
 * to the first name, and a non-object input changes nothing. Inside a present group, though, every
 * key is read with at(), which throws when one is missing.
 */
#include "plugin/camera/ViewPoint.h"

#include <array>
#include <cmath>
#include <limits>

namespace quorin {
namespace {

using nlohmann::json;

// The JSON strings of a view type, indexed by its value; the first is also the fallback.
constexpr std::array<std::string_view, 3> kInteriorTypes{"static", "human", "cam"};
constexpr std::array<std::string_view, 2> kExteriorTypes{"static", "cam"};
constexpr std::array<std::string_view, 3> kWorldTypes{"fixed", "free", "followAircraft"};

// Names are found by index, so each table's order must match its enum's values; out-of-range
// values write the first name, e.g. world value 5 becomes "fixed".
template <std::size_t N>
std::string nameOf(const std::array<std::string_view, N>& names, std::int32_t value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return std::string(names.front());
    return std::string(names[static_cast<std::size_t>(value)]);
}

// Case-sensitive exact match; unknown text gives 0, the first type.
template <std::size_t N>
std::int32_t valueOf(const std::array<std::string_view, N>& names, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == text)
            return static_cast<std::int32_t>(i);
    return 0;
}

// A value that is not a string matches no entry and gives the first one.
template <std::size_t N>
std::int32_t valueOfJson(const std::array<std::string_view, N>& names, const json& value) {
    return value.is_string() ? valueOf(names, std::string_view(value.get_ref<const std::string&>())) : 0;
}

// A saved file must stay readable: the JSON library would write NaN and infinity as null.
double number(float value) { return std::isfinite(value) ? static_cast<double>(value) : 0.0; }

// Numbers (and booleans) as float. A number beyond the float range becomes an infinity of its
// sign instead of an undefined narrowing.
float readFloat(const json& value) {
    // get<double> throws a type error for strings, null, objects and arrays.
    const double wide = value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Example: 1e39 exceeds the float maximum of about 3.4e38 and becomes +infinity.
    if (std::isfinite(wide) && std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        return wide > 0 ? kInfinity : -kInfinity;
    return static_cast<float>(wide);
}

void readIfPresent(const json& object, const char* key, float& field) {
    // An absent key leaves the field as it was, which lets update apply partial changes.
    auto it = object.find(key);
    if (it != object.end())
        field = readFloat(*it);
}

void readGimbal(const json& object, float& levelHorizon, float& levelRoll) {
    auto gimbal = object.find("gimbal");
    // Without a "gimbal" group both values stay; with it, both keys must be present.
    if (gimbal == object.end())
        return;
    levelHorizon = readFloat(gimbal->at("levelHorizon"));
    levelRoll = readFloat(gimbal->at("levelRoll"));
}

json gimbalJson(float levelHorizon, float levelRoll) {
    return json{{"levelHorizon", number(levelHorizon)}, {"levelRoll", number(levelRoll)}};
}

json commonJson(const ViewPoint& viewPoint) {
    json object = json::object();
    to_json(object, viewPoint);
    return object;
}

}  // namespace

// The base type has no properties to read; the derived types below read theirs through from_json.
void ViewPoint::update(nlohmann::json) {}

// Properties are merged into the current values: only keys present are changed, apart from the
// fixed key sets inside groups.
void InteriorViewPoint::update(nlohmann::json properties) { from_json(properties, *this); }
void ExteriorViewPoint::update(nlohmann::json properties) { from_json(properties, *this); }
void WorldViewPoint::update(nlohmann::json properties) { from_json(properties, *this); }

std::string InteriorViewPoint::viewTypeToString(ViewType type) { return nameOf(kInteriorTypes, type); }
InteriorViewPoint::ViewType InteriorViewPoint::viewTypeFromString(std::string_view text) {
    return static_cast<ViewType>(valueOf(kInteriorTypes, text));
}

std::string ExteriorViewPoint::viewTypeToString(ViewType type) { return nameOf(kExteriorTypes, type); }
ExteriorViewPoint::ViewType ExteriorViewPoint::viewTypeFromString(std::string_view text) {
    return static_cast<ViewType>(valueOf(kExteriorTypes, text));
}

std::string WorldViewPoint::viewTypeToString(ViewType type) { return nameOf(kWorldTypes, type); }
WorldViewPoint::ViewType WorldViewPoint::viewTypeFromString(std::string_view text) {
    return static_cast<ViewType>(valueOf(kWorldTypes, text));
}

// Writes into out key by key, so other keys already in out stay; the derived writers instead
// replace out whole.
void to_json(json& out, const ViewPoint& viewPoint) {
    out["x"] = number(viewPoint.x);
    out["y"] = number(viewPoint.y);
    out["z"] = number(viewPoint.z);
    out["heading"] = number(viewPoint.heading);
    out["pitch"] = number(viewPoint.pitch);
    out["roll"] = number(viewPoint.roll);
    out["zoom"] = number(viewPoint.zoom);
}

void to_json(json& out, const InteriorViewPoint& viewPoint) {
    auto object = commonJson(viewPoint);
    object["viewType"] = InteriorViewPoint::viewTypeToString(viewPoint.viewType);
    // Only the group of the current type is written, so a static view point's anticipation,
    // breathing and gimbal values are not saved.
    if (viewPoint.viewType == InteriorViewPoint::human) {
        object["headAnticipation"] = {{"yawInFlight", number(viewPoint.yawInFlight)},
                                      {"yawOnGround", number(viewPoint.yawOnGround)},
                                      {"roll", number(viewPoint.anticipationRoll)}};
        object["breathing"] = {{"intensity", number(viewPoint.breathingIntensity)}};
    } else if (viewPoint.viewType == InteriorViewPoint::cam) {
        object["gimbal"] = gimbalJson(viewPoint.levelHorizon, viewPoint.levelRoll);
    }
    out = std::move(object);
}

void to_json(json& out, const ExteriorViewPoint& viewPoint) {
    auto object = commonJson(viewPoint);
    object["viewType"] = ExteriorViewPoint::viewTypeToString(viewPoint.viewType);
    if (viewPoint.viewType == ExteriorViewPoint::cam)
        object["gimbal"] = gimbalJson(viewPoint.levelHorizon, viewPoint.levelRoll);
    out = std::move(object);
}

void to_json(json& out, const WorldViewPoint& viewPoint) {
    auto object = commonJson(viewPoint);
    object["viewType"] = WorldViewPoint::viewTypeToString(viewPoint.viewType);
    out = std::move(object);
}

// Non-object input leaves the view point untouched; each of the seven fields is read only if
// present.
void from_json(const json& in, ViewPoint& viewPoint) {
    if (!in.is_object())
        return;
    readIfPresent(in, "x", viewPoint.x);
    readIfPresent(in, "y", viewPoint.y);
    readIfPresent(in, "z", viewPoint.z);
    readIfPresent(in, "heading", viewPoint.heading);
    readIfPresent(in, "pitch", viewPoint.pitch);
    readIfPresent(in, "roll", viewPoint.roll);
    readIfPresent(in, "zoom", viewPoint.zoom);
}

void from_json(const json& in, InteriorViewPoint& viewPoint) {
    if (!in.is_object())
        return;
    from_json(in, static_cast<ViewPoint&>(viewPoint));
    // The type is read before the groups, so a JSON that names a new type has that type's group
    // read; without "viewType" the current type decides.
    if (auto type = in.find("viewType"); type != in.end())
        viewPoint.viewType = static_cast<InteriorViewPoint::ViewType>(valueOfJson(kInteriorTypes, *type));
    if (viewPoint.viewType == InteriorViewPoint::human) {
        if (auto group = in.find("headAnticipation"); group != in.end()) {
            // All three keys are required once "headAnticipation" is present; a missing one makes
            // at() throw, and fields read before it keep their new values.
            viewPoint.yawInFlight = readFloat(group->at("yawInFlight"));
            viewPoint.yawOnGround = readFloat(group->at("yawOnGround"));
            viewPoint.anticipationRoll = readFloat(group->at("roll"));
        }
        if (auto group = in.find("breathing"); group != in.end())
            viewPoint.breathingIntensity = readFloat(group->at("intensity"));
    } else if (viewPoint.viewType == InteriorViewPoint::cam) {
        readGimbal(in, viewPoint.levelHorizon, viewPoint.levelRoll);
    }
}

void from_json(const json& in, ExteriorViewPoint& viewPoint) {
    if (!in.is_object())
        return;
    from_json(in, static_cast<ViewPoint&>(viewPoint));
    if (auto type = in.find("viewType"); type != in.end())
        viewPoint.viewType = static_cast<ExteriorViewPoint::ViewType>(valueOfJson(kExteriorTypes, *type));
    // Gimbal values are read only for the cam type; for static they are left as they were.
    if (viewPoint.viewType == ExteriorViewPoint::cam)
        readGimbal(in, viewPoint.levelHorizon, viewPoint.levelRoll);
}

void from_json(const json& in, WorldViewPoint& viewPoint) {
    if (!in.is_object())
        return;
    from_json(in, static_cast<ViewPoint&>(viewPoint));
    // World view points carry no extra group; only the type is read beyond the common fields.
    if (auto type = in.find("viewType"); type != in.end())
        viewPoint.viewType = static_cast<WorldViewPoint::ViewType>(valueOfJson(kWorldTypes, *type));
}

}  // namespace quorin
