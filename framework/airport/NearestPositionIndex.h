#pragma once
// Which of a list of positions is nearest to a point on a locally flat earth: longitude differences are
// taken the short way round (across the ±180° meridian) and shrink with the cosine of the query's
// latitude; squared distances in degrees of latitude are compared and the first of equally near
// positions in list order wins. A k-d tree over the positions answers exactly as the plain scan does.
#include <cstddef>
#include <optional>
#include <vector>

namespace yarlo {

class NearestPositionIndex {
public:
    struct Position {
        double latitude = 0.0;
        double longitude = 0.0;
    };
    struct Nearest {
        std::size_t index = 0;     // into the positions as given
        double distance = 0.0;     // squared, in degrees
    };

    NearestPositionIndex() = default;
    explicit NearestPositionIndex(std::vector<Position> positions);

    std::size_t size() const { return positions_.size(); }
    // Nothing when there are no positions.
    std::optional<Nearest> nearest(double latitude, double longitude) const;
    // The same by looking at every position in order.
    std::optional<Nearest> scan(double latitude, double longitude) const;

    // The squared distance the search compares, as described above.
    static double distance(const Position& at, double latitude, double longitude, double shrink);

private:
    struct Node {
        double minLatitude, maxLatitude, minLongitude, maxLongitude;
        std::size_t begin, end;           // range of order_
        std::size_t left = 0, right = 0;  // children; 0 for a leaf
    };

    std::size_t build(std::size_t begin, std::size_t end);
    // No position in the node can be nearer than this.
    static double lowerBound(const Node& node, double latitude, double longitude, double shrink);

    std::vector<Position> positions_;
    std::vector<std::size_t> order_;     // positions in the tree, leaf by leaf
    std::vector<std::size_t> outliers_;  // not in the tree: outside ±90°/±180° or not finite
    std::vector<Node> nodes_;            // nodes_[0] is the root when the tree is not empty
};

}  // namespace yarlo
