#include "framework/airport/NearestPositionIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace yarlo {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr std::size_t kLeafSize = 8;
// Bounds are lowered by this many degrees so that rounding in the distance can never make a position
// nearer than its node's bound (the rounding is below 1e-12 degrees).
constexpr double kBoundMargin = 1e-9;

bool inRange(double latitude, double longitude) {
    return std::abs(latitude) <= 90.0 && std::abs(longitude) <= 180.0;   // false for NaN
}

// Whether (distance, index) comes before the best so far; a NaN distance never does.
bool better(double distance, std::size_t index, const std::optional<NearestPositionIndex::Nearest>& best) {
    return !best || distance < best->distance || (distance == best->distance && index < best->index);
}

// Degrees between two longitudes in range, the short way round.
double aroundDistance(double a, double b) {
    const double d = std::abs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

double NearestPositionIndex::distance(const Position& at, double latitude, double longitude, double shrink) {
    const double dLatitude = at.latitude - latitude;
    double dLongitude = at.longitude - longitude;
    // Without branches for longitudes in range (a quarter of all differences cross the meridian).
    dLongitude -= 360.0 * static_cast<double>(dLongitude > 180.0);
    dLongitude += 360.0 * static_cast<double>(dLongitude < -180.0);
    if (dLongitude > 180.0 || dLongitude < -180.0)
        dLongitude = std::remainder(dLongitude, 360.0);
    dLongitude *= shrink;
    return dLatitude * dLatitude + dLongitude * dLongitude;
}

NearestPositionIndex::NearestPositionIndex(std::vector<Position> positions) : positions_(std::move(positions)) {
    order_.reserve(positions_.size());
    for (std::size_t i = 0; i < positions_.size(); ++i)
        (inRange(positions_[i].latitude, positions_[i].longitude) ? order_ : outliers_).push_back(i);
    if (!order_.empty()) {
        nodes_.reserve(2 * order_.size() / kLeafSize + 2);
        build(0, order_.size());
    }
}

std::size_t NearestPositionIndex::build(std::size_t begin, std::size_t end) {
    const std::size_t at = nodes_.size();
    Node node{90.0, -90.0, 180.0, -180.0, begin, end};
    for (std::size_t i = begin; i < end; ++i) {
        const Position& p = positions_[order_[i]];
        node.minLatitude = std::min(node.minLatitude, p.latitude);
        node.maxLatitude = std::max(node.maxLatitude, p.latitude);
        node.minLongitude = std::min(node.minLongitude, p.longitude);
        node.maxLongitude = std::max(node.maxLongitude, p.longitude);
    }
    nodes_.push_back(node);
    if (end - begin <= kLeafSize)
        return at;

    // Split the wider side at its median.
    const bool byLatitude = node.maxLatitude - node.minLatitude >= node.maxLongitude - node.minLongitude;
    const std::size_t middle = begin + (end - begin) / 2;
    const auto first = order_.begin() + static_cast<std::ptrdiff_t>(begin);
    std::nth_element(first, order_.begin() + static_cast<std::ptrdiff_t>(middle),
                     order_.begin() + static_cast<std::ptrdiff_t>(end), [&](std::size_t a, std::size_t b) {
                         return byLatitude ? positions_[a].latitude < positions_[b].latitude
                                           : positions_[a].longitude < positions_[b].longitude;
                     });
    const std::size_t left = build(begin, middle);
    const std::size_t right = build(middle, end);
    nodes_[at].left = left;
    nodes_[at].right = right;
    return at;
}

double NearestPositionIndex::lowerBound(const Node& node, double latitude, double longitude, double shrink) {
    double dLatitude = 0.0;
    if (latitude < node.minLatitude)
        dLatitude = node.minLatitude - latitude;
    else if (latitude > node.maxLatitude)
        dLatitude = latitude - node.maxLatitude;
    double dLongitude = 0.0;
    if (longitude < node.minLongitude || longitude > node.maxLongitude)
        dLongitude = std::min(aroundDistance(longitude, node.minLongitude), aroundDistance(longitude, node.maxLongitude));
    dLatitude = std::max(0.0, dLatitude - kBoundMargin);
    dLongitude = std::max(0.0, dLongitude - kBoundMargin) * shrink;
    return dLatitude * dLatitude + dLongitude * dLongitude;
}

std::optional<NearestPositionIndex::Nearest> NearestPositionIndex::scan(double latitude, double longitude) const {
    const double shrink = std::cos(latitude * kDegreesToRadians);
    std::optional<Nearest> best;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const double d = distance(positions_[i], latitude, longitude, shrink);
        if (!best || d < best->distance)
            best = Nearest{i, d};
    }
    return best;
}

std::optional<NearestPositionIndex::Nearest> NearestPositionIndex::nearest(double latitude, double longitude) const {
    if (positions_.empty())
        return std::nullopt;
    // A query outside the tree's ranges, or a first position that is, gets the plain scan: only the scan
    // says what a first NaN distance gives.
    if (!inRange(latitude, longitude) || !inRange(positions_.front().latitude, positions_.front().longitude))
        return scan(latitude, longitude);

    const double shrink = std::abs(std::cos(latitude * kDegreesToRadians));
    const double signedShrink = std::cos(latitude * kDegreesToRadians);
    // The first position is in range, so its distance is a number: NaN distances never win after it.
    std::optional<Nearest> best = Nearest{0, distance(positions_.front(), latitude, longitude, signedShrink)};
    for (const std::size_t i : outliers_) {
        const double d = distance(positions_[i], latitude, longitude, signedShrink);
        if (better(d, i, best))
            best = Nearest{i, d};
    }

    // Depth first, the nearer child first; a node is left out only when its bound is beyond the best,
    // so that equally near positions are all seen and the first in list order wins.
    std::size_t stack[128];
    std::size_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[stack[--depth]];
        if (lowerBound(node, latitude, longitude, shrink) > best->distance)
            continue;
        if (node.left == 0) {
            for (std::size_t k = node.begin; k < node.end; ++k) {
                const std::size_t i = order_[k];
                const double d = distance(positions_[i], latitude, longitude, signedShrink);
                if (better(d, i, best))
                    best = Nearest{i, d};
            }
            continue;
        }
        const double leftBound = lowerBound(nodes_[node.left], latitude, longitude, shrink);
        const double rightBound = lowerBound(nodes_[node.right], latitude, longitude, shrink);
        // The nearer child goes on top of the stack.
        if (leftBound <= rightBound) {
            stack[depth++] = node.right;
            stack[depth++] = node.left;
        } else {
            stack[depth++] = node.left;
            stack[depth++] = node.right;
        }
    }
    return best;
}

}  // namespace yarlo
