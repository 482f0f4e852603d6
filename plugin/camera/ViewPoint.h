#pragma once
// A stored camera pose with the effect settings of its viewing mode, and its one JSON form.
//
// Interior and exterior view points are relative to the user's aircraft (x right, y up, z aft,
// angles relative to the aircraft); world view points are offsets in the local frame from the
// current airport's reference point. View points are created with make_shared of their kind.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorin {

class ViewPoint {
public:
    ViewPoint() = default;
    ViewPoint(const ViewPoint&) = default;
    ViewPoint& operator=(const ViewPoint&) = default;
    virtual ~ViewPoint() = default;

    // Reads the properties present in a view-point JSON object into this view point.
    // Does nothing for a plain view point. Raises the JSON library's errors (see from_json).
    virtual void update(nlohmann::json properties);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float zoom = 1.0f;
};

class InteriorViewPoint : public ViewPoint {
public:
    enum ViewType : std::int32_t { staticView = 0, human = 1, cam = 2 };

    static std::string viewTypeToString(ViewType type);
    static ViewType viewTypeFromString(std::string_view text);

    void update(nlohmann::json properties) override;

    ViewType viewType = staticView;
    float yawInFlight = 0.5f;
    float yawOnGround = 0.5f;
    float anticipationRoll = 0.5f;
    float breathingIntensity = 0.5f;
    float levelHorizon = 50.0f;
    float levelRoll = 50.0f;
};

class ExteriorViewPoint : public ViewPoint {
public:
    enum ViewType : std::int32_t { staticView = 0, cam = 1 };

    static std::string viewTypeToString(ViewType type);
    static ViewType viewTypeFromString(std::string_view text);

    void update(nlohmann::json properties) override;

    ViewType viewType = staticView;
    float levelHorizon = 50.0f;
    float levelRoll = 50.0f;
};

class WorldViewPoint : public ViewPoint {
public:
    enum ViewType : std::int32_t { fixed = 0, free = 1, followAircraft = 2 };

    static std::string viewTypeToString(ViewType type);
    static ViewType viewTypeFromString(std::string_view text);

    void update(nlohmann::json properties) override;

    ViewType viewType = fixed;
};

// A view point handed on with a viewing mode, as the kind of that mode. A view point of another
// kind (or none) gives an empty pointer: a mismatch counts as no view point.
template <typename Kind>
std::shared_ptr<Kind> viewPointAs(const std::shared_ptr<ViewPoint>& viewPoint) {
    return std::dynamic_pointer_cast<Kind>(viewPoint);
}

// Writers. The plain form sets the seven common keys on the given value (null becomes an object);
// the derived forms replace the value with an object holding the common keys, "viewType" and the
// effect groups of the view type. Numbers that are not finite are written as 0.
void to_json(nlohmann::json& json, const ViewPoint& viewPoint);
void to_json(nlohmann::json& json, const InteriorViewPoint& viewPoint);
void to_json(nlohmann::json& json, const ExteriorViewPoint& viewPoint);
void to_json(nlohmann::json& json, const WorldViewPoint& viewPoint);

// Readers into an existing view point: only the keys present are read, the others keep their
// values. A value that is not an object reads nothing. Type and missing-key errors of the JSON
// library leave the function; what was read before stays.
void from_json(const nlohmann::json& json, ViewPoint& viewPoint);
void from_json(const nlohmann::json& json, InteriorViewPoint& viewPoint);
void from_json(const nlohmann::json& json, ExteriorViewPoint& viewPoint);
void from_json(const nlohmann::json& json, WorldViewPoint& viewPoint);

}  // namespace quorin
