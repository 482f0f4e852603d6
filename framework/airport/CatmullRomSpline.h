#pragma once
// A Catmull-Rom spline through a list of points, sampled at a fixed arc-length spacing.
#include <glm/vec3.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace yarlo {

class CatmullRomSpline {
public:
    using Point = std::shared_ptr<glm::dvec3>;

    // One cubic piece between two control points: getPoint(t) = a t^3 + b t^2 + c t + d, t in [0, 1].
    struct Segment {
        double length = 0.0;   // sampled arc length
        glm::dvec3 a{0.0};
        glm::dvec3 b{0.0};
        glm::dvec3 c{0.0};
        glm::dvec3 d{0.0};
        glm::dvec3 getPoint(double t) const;
    };

    struct PointAtDistance {
        glm::dvec3 point{0.0};
        std::size_t index = 0;   // the sample's index; pass it back as the next hint
    };

    // alpha (knot exponent, 0.5 centripetal) and tension are clamped to [0, 1]; the spacing is at least
    // the double epsilon.
    CatmullRomSpline(std::vector<Point> controlPoints, double sampleSpacing, float alpha, float tension);

    const std::vector<Point>& getApproximatePoints() const { return approximatePoints; }
    const std::vector<double>& getApproximatePointDistances() const { return approximatePointDistances; }
    const std::vector<Segment>& getSegments() const { return segments; }
    double getApproximateLength() const { return approximateLength; }

    // The sample at or before arc length `distance` (no interpolation), searched from `hint`. Before the
    // start: the first control point; at or past the end: the last control point.
    PointAtDistance getPointAtDistance(double distance, std::size_t hint) const;

private:
    Segment makeSegment(std::size_t i) const;
    void sample(const Segment& segment, double startDistance, double& length);

    std::vector<Point> controlPoints;
    std::vector<Point> approximatePoints;
    std::vector<double> approximatePointDistances;
    std::vector<Segment> segments;
    std::vector<double> segmentStartDistances;
    double approximateLength = 0.0;
    float alpha = 0.5f;
    float tension = 0.0f;
    double sampleSpacing = 0.0;
};

}  // namespace yarlo
