/*
 * Builds one cubic Hermite segment for each pair of neighbouring control points and samples each
 * one by stepping its parameter in fixed small steps. Tangents come from the Catmull-Rom formula,
 * weighted by alpha and scaled by tension. The constructor makes and samples the segments in
 * order, so sample distances and segment start distances rise across the whole spline.
 * getPointAtDistance then searches those samples for a given arc length.
 */
#include "framework/airport/CatmullRomSpline.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace yarlo {

namespace {

// Parameter step of the arc-length sampling: 10,000 evaluations per segment.
constexpr double kStep = 0.0001;
// How far beyond the first and the last control point the missing outer neighbours lie, in segment lengths.
constexpr double kEndExtension = 100.0;

}  // namespace

glm::dvec3 CatmullRomSpline::Segment::getPoint(double t) const { return a * t * t * t + b * t * t + c * t + d; }

CatmullRomSpline::CatmullRomSpline(std::vector<Point> points, double spacing, float alphaValue, float tensionValue)
    : controlPoints(std::move(points)),
      alpha(std::clamp(alphaValue, 0.0f, 1.0f)),
      tension(std::clamp(tensionValue, 0.0f, 1.0f)),
      sampleSpacing(std::max(spacing, std::numeric_limits<double>::epsilon())) {
    // With zero or one control point there are no segments and no samples, and the length stays 0.
    if (controlPoints.size() < 2)
        return;
    for (std::size_t i = 0; i + 1 < controlPoints.size(); ++i) {
        Segment segment = makeSegment(i);
        // Each segment starts at the summed length of the segments before it.
        sample(segment, approximateLength, segment.length);
        approximateLength += segment.length;
        segments.push_back(segment);
    }
}

CatmullRomSpline::Segment CatmullRomSpline::makeSegment(std::size_t i) const {
    const std::size_t last = controlPoints.size() - 1;
    const glm::dvec3 p1 = *controlPoints[i];
    const glm::dvec3 p2 = *controlPoints[i + 1];
    // At each end, the missing neighbour is placed far out along the segment's own line. For p1 =
    // (0,0,0) and p2 = (1,0,0), p0 = (-100,0,0).
    const glm::dvec3 p0 = i == 0 ? p1 + kEndExtension * (p1 - p2) : *controlPoints[i - 1];
    const glm::dvec3 p3 = i + 1 == last ? p2 + kEndExtension * (p2 - p1) : *controlPoints[i + 2];

    const double t01 = std::pow(glm::distance(p0, p1), static_cast<double>(alpha));
    const double t12 = std::pow(glm::distance(p1, p2), static_cast<double>(alpha));
    const double t23 = std::pow(glm::distance(p2, p3), static_cast<double>(alpha));
    const double slack = 1.0 - static_cast<double>(tension);
    // With alpha 0 every t is 1, and m1 reduces to slack * (p2 - p0) / 2, the uniform Catmull-Rom
    // tangent. Tension 1 makes slack 0, so both tangents vanish and the segment runs straight from
    // p1 to p2.
    const glm::dvec3 m1 = slack * ((p2 - p1) + t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12)));
    const glm::dvec3 m2 = slack * ((p2 - p1) + t12 * ((p3 - p2) / t23 - (p3 - p1) / (t12 + t23)));

    Segment segment;
    // These coefficients give getPoint(0) = p1 and getPoint(1) = p2, with derivatives m1 at t = 0
    // and m2 at t = 1.
    segment.a = 2.0 * (p1 - p2) + m1 + m2;
    segment.b = -3.0 * (p1 - p2) - 2.0 * m1 - m2;
    segment.c = m1;
    segment.d = p1;
    return segment;
}

// Walks the segment in small parameter steps, summing chords, and keeps a sample each time the arc
// length since the last sample reaches the spacing. The segment's start is always a sample.
void CatmullRomSpline::sample(const Segment& segment, double startDistance, double& length) {
    segmentStartDistances.push_back(startDistance);
    glm::dvec3 previous = segment.getPoint(0.0);
    approximatePoints.push_back(std::make_shared<glm::dvec3>(previous));
    approximatePointDistances.push_back(startDistance);
    length = 0.0;
    double sinceSample = 0.0;
    for (double t = kStep;; t += kStep) {
        const glm::dvec3 point = segment.getPoint(t);
        const double chord = glm::distance(previous, point);
        length += chord;
        sinceSample += chord;
        // Resetting to 0 drops the overshoot, so samples lie at least the spacing apart along the
        // chords. With spacing 1, a segment 3.5 long gets samples at about 0, 1, 2 and 3.
        if (sinceSample >= sampleSpacing) {
            approximatePoints.push_back(std::make_shared<glm::dvec3>(point));
            approximatePointDistances.push_back(startDistance + length);
            sinceSample = 0.0;
        }
        previous = point;
        // Stopping before t would pass 1 keeps every evaluated t at or below 1.
        if (t + kStep > 1.0)
            break;
    }
}

CatmullRomSpline::PointAtDistance CatmullRomSpline::getPointAtDistance(double distance, std::size_t hint) const {
    const std::size_t count = approximatePoints.size();
    const glm::dvec3 first = controlPoints.empty() ? glm::dvec3(0.0) : *controlPoints.front();
    const glm::dvec3 last = controlPoints.empty() ? glm::dvec3(0.0) : *controlPoints.back();
    if (distance < 0.0)
        return {first, 0};
    // The negated test also sends a NaN distance to the last control point.
    if (!(distance < approximateLength))   // also a spline without samples, whose length is 0
        return {last, count == 0 ? 0 : count - 1};

    // An out-of-range hint starts the search at sample 0, and a hint near the answer keeps both
    // walks short.
    std::size_t index = hint < count ? hint : 0;
    while (index > 0 && approximatePointDistances[index] > distance)
        --index;
    if (count < 2)
        return {*approximatePoints[0], 0};
    // Capping at count - 2 keeps index + 1 a valid sample for the forward walk.
    index = std::min(index, count - 2);
    while (index < count - 2 && distance > approximatePointDistances[index + 1])
        ++index;
    return {*approximatePoints[index], index};
}

}  // namespace yarlo
