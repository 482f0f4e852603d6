// The nearest-position index against the plain scan over every position: the same position (ties go to
// the first in list order) and the same distance, on the real airports and on a synthetic global set.
#include "framework/airport/AptFileReader.h"
#include "framework/airport/NearestPositionIndex.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using yarlo::NearestPositionIndex;
using Positions = std::vector<NearestPositionIndex::Position>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Index and scan agree at the point; false (with a message) when not.
::testing::AssertionResult sameAsScan(const NearestPositionIndex& index, double latitude, double longitude) {
    const auto fast = index.nearest(latitude, longitude);
    const auto plain = index.scan(latitude, longitude);
    if (fast.has_value() != plain.has_value())
        return ::testing::AssertionFailure() << "one of them found nothing at " << latitude << ", " << longitude;
    if (fast && (fast->index != plain->index ||
                 (fast->distance != plain->distance && !(std::isnan(fast->distance) && std::isnan(plain->distance)))))
        return ::testing::AssertionFailure() << "at " << latitude << ", " << longitude << ": index " << fast->index
                                             << " (" << fast->distance << ") against " << plain->index << " ("
                                             << plain->distance << ")";
    return ::testing::AssertionSuccess();
}

// Queries over the globe, at the positions themselves, half-way between neighbours in the list (ties
// when the list has mirrored pairs) and close to the meridian of ±180°.
void expectSameAsScan(const Positions& positions, int randomQueries, std::uint32_t seed) {
    const NearestPositionIndex index(positions);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180), jitter(-0.05, 0.05);
    for (int i = 0; i < randomQueries; ++i) {
        ASSERT_TRUE(sameAsScan(index, latitude(random), longitude(random)));
        const auto& p = positions[random() % positions.size()];
        const auto& q = positions[random() % positions.size()];
        if (std::abs(p.latitude) <= 90 && std::abs(p.longitude) <= 180) {
            ASSERT_TRUE(sameAsScan(index, p.latitude, p.longitude));
            ASSERT_TRUE(sameAsScan(index, std::clamp(p.latitude + jitter(random), -90.0, 90.0),
                                   std::clamp(p.longitude + jitter(random), -180.0, 180.0)));
        }
        if (std::abs(q.latitude) <= 90 && std::abs(p.latitude) <= 90) {
            ASSERT_TRUE(sameAsScan(index, (p.latitude + q.latitude) / 2, (p.longitude + q.longitude) / 2));
        }
        ASSERT_TRUE(sameAsScan(index, latitude(random), (i % 2 ? 180.0 : -180.0) - jitter(random) * (i % 2 ? 1 : -1)));
    }
}

// Airports spread as in the synthetic global apt.dat of the benchmark, rounded to its nine decimals,
// with some placed exactly on others and mirrored pairs around a common point.
Positions syntheticGlobal(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> latitude(-60, 70), longitude(-180, 180);
    const auto round9 = [](double v) { return std::round(v * 1e9) / 1e9; };
    Positions positions;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 50 == 7 && !positions.empty()) {
            positions.push_back(positions[random() % positions.size()]);   // the same place twice
        } else if (i % 50 == 9) {
            // Mirrored about (10, 20): equally far from it on both sides.
            const double d = 0.001 * static_cast<double>(i % 13 + 1);
            positions.push_back({10.0 + d, 20.0});
            positions.push_back({10.0 - d, 20.0});
            ++i;
        } else {
            positions.push_back({round9(latitude(random)), round9(longitude(random))});
        }
    }
    // Along the ±180° meridian and near the poles.
    for (int i = 0; i < 40; ++i) {
        positions.push_back({-50.0 + 2.5 * i, i % 2 ? 180.0 : -180.0});
        positions.push_back({i % 2 ? 89.9 : -89.9, -180.0 + 9.0 * i});
    }
    return positions;
}

TEST(NearestPositionIndexTest, SyntheticGlobalSetAnswersAsTheScan) {
    const Positions positions = syntheticGlobal(35000, 11);
    expectSameAsScan(positions, 1500, 3);
    // The mirrored pairs about (10, 20): the first of each equal pair in list order wins.
    const NearestPositionIndex index(positions);
    EXPECT_TRUE(sameAsScan(index, 10.0, 20.0));
    EXPECT_DOUBLE_EQ(positions[index.nearest(10.0, 20.0)->index].latitude, 10.001);
}

TEST(NearestPositionIndexTest, RealAirportsAnswerAsTheScan) {
    std::atomic<bool> stop{false};
    for (const char* file : {"apt/EGLG-apt.dat", "apt/multi32-test_apt.dat"}) {
        const auto result = yarlo::AptFileReader::read(quorin::test::realData(file), false, "", stop);
        Positions positions;
        for (const auto& [icao, airport] : result.airports)
            positions.push_back({airport->getLatitude(), airport->getLongitude()});
        ASSERT_FALSE(positions.empty()) << file;
        SCOPED_TRACE(file);
        expectSameAsScan(positions, 2000, 5);
    }
}

TEST(NearestPositionIndexTest, TiesGoToTheFirstInListOrder) {
    // Four positions one degree of latitude (and the same distance in shrunk longitude) from the query,
    // in every rotation of the list.
    const double east = 1.0 / std::cos(30.0 * 0.017453292519943295);
    const Positions around = {{31.0, 0.0}, {29.0, 0.0}, {30.0, east}, {30.0, -east}};
    for (std::size_t first = 0; first < around.size(); ++first) {
        Positions positions;
        for (std::size_t k = 0; k < around.size(); ++k)
            positions.push_back(around[(first + k) % around.size()]);
        for (int i = 0; i < 40; ++i)   // enough to make a tree of several levels
            positions.push_back({-40.0 - i, 100.0 + i});
        const NearestPositionIndex index(positions);
        EXPECT_TRUE(sameAsScan(index, 30.0, 0.0));
        EXPECT_EQ(index.nearest(31.0 - 1e-12, 0.0)->index, (4 - first) % 4);
    }
}

TEST(NearestPositionIndexTest, PositionsAndQueriesOutOfRange) {
    struct Case {
        const char* name;
        Positions positions;
        double latitude, longitude;
    };
    Positions many;
    for (int i = 0; i < 60; ++i)
        many.push_back({-60.0 + 2.0 * i, -170.0 + 5.5 * i});
    const auto with = [&](std::size_t at, NearestPositionIndex::Position p) {
        Positions copy = many;
        copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at), p);
        return copy;
    };
    const Case cases[] = {
        {"first position NaN", with(0, {kNaN, 10.0}), 0.0, 0.0},
        {"later position NaN", with(30, {kNaN, kNaN}), 0.0, 0.0},
        {"latitude beyond the pole", with(20, {95.0, -170.0}), 89.0, -170.0},
        {"longitude beyond 180", with(20, {0.0, 359.0}), 0.0, -1.5},
        {"infinite position", with(5, {std::numeric_limits<double>::infinity(), 0.0}), 10.0, 0.0},
        {"query NaN", many, kNaN, 0.0},
        {"query longitude 270", many, 0.0, 270.0},
        {"query at the pole", many, 90.0, 0.0},
        {"query latitude beyond the pole", many, 100.0, 10.0},
    };
    for (const Case& c : cases) {
        const NearestPositionIndex index(c.positions);
        EXPECT_TRUE(sameAsScan(index, c.latitude, c.longitude)) << c.name;
    }
    EXPECT_FALSE(NearestPositionIndex().nearest(0.0, 0.0).has_value());
    EXPECT_EQ(NearestPositionIndex({{1.0, 1.0}}).nearest(kNaN, 0.0)->index, 0u);
}

}  // namespace
