// The tower and runway views generated for an airport that has no preset for them.
#include "tests/plugin/camera/CameraScenario.h"

#include <XPLMGraphics.h>
#include <simctl/terrain.h>

#include <cmath>

using namespace quorin;
using namespace quorin::test;

namespace {

using Mode = Camera::ViewingMode;

// These same coordinates go to setAirportPos and to local(), so `airport` is the reference point
// that generated offsets are measured from.
constexpr float kLatitude = 47.45f, kLongitude = 8.56f, kElevation = 400.0f;

// Sloping ground: 400 m at the local origin, rising 1 m every 100 m eastwards.
double groundHeight(double x) { return 400.0 + 0.01 * x; }

// Goes through XPLMWorldToLocal, so expected positions are in the sim's local frame.
glm::dvec3 local(double latitude, double longitude, double altitude) {
    glm::dvec3 p;
    XPLMWorldToLocal(latitude, longitude, altitude, &p.x, &p.y, &p.z);
    return p;
}

class GeneratedWorldViews : public CameraScenario {
protected:
    void SetUp() override {
        CameraScenario::SetUp();
        // The lambda ignores its second coordinate, so the ground height depends only on x.
        simctl::setTerrain([](double x, double) { return std::optional<double>(groundHeight(x)); });
        camera->setAirportPos(kLatitude, kLongitude, kElevation);
        airport = local(kLatitude, kLongitude, kElevation);
        // 200 m east and 300 m north of the airport; negative z is north, matching the heading
        // formula atan2(x, -z).
        aircraft = airport + glm::dvec3(200.0, 0.0, -300.0);
        // Puts the aircraft on the slope.
        aircraft.y = groundHeight(aircraft.x);
        placeAircraft({aircraft.x, aircraft.y, aircraft.z, 0.0f, 0.0f, 0.0f});
    }

    // Where the view of a ground position `height` metres up is, relative to the airport's
    // reference point: straight above the terrain below it.
    glm::dvec3 aboveGround(double latitude, double longitude, double height) const {
        // Only x and z come from this conversion; y is replaced below by the ground height plus
        // `height`.
        const glm::dvec3 p = local(latitude, longitude, kElevation + height);
        // x and z, and then the ground height, are rounded to float before use, so the expectation
        // is built from single-precision values.
        const double x = static_cast<float>(p.x), z = static_cast<float>(p.z);
        // Example: at x = 100 the ground is 401, so a height of 6 gives y = 407 before the airport
        // position is subtracted.
        return glm::dvec3(x, static_cast<float>(groundHeight(x)) + height, z) - airport;
    }

    void expectPlacedAt(const std::shared_ptr<ViewPoint>& vp, const glm::dvec3& offset, const std::string& what) {
        auto world = std::dynamic_pointer_cast<WorldViewPoint>(vp);
        // In a void helper, a failing ASSERT returns only from the helper, and the test continues.
        ASSERT_TRUE(world) << what;
        EXPECT_EQ(world->viewType, WorldViewPoint::followAircraft) << what;
        EXPECT_EQ(world->zoom, 1.0f) << what;
        EXPECT_NEAR(vp->x, offset.x, 2e-3) << what;
        EXPECT_NEAR(vp->y, offset.y, 2e-3) << what;
        EXPECT_NEAR(vp->z, offset.z, 2e-3) << what;
        // Looking at the aircraft.
        const glm::dvec3 to = aircraft - (airport + offset);
        // atan2(x, -z) makes 0 north and 90 east. From the airport's +5 m point the aircraft at
        // (+200, -300) is at heading atan2(200, 300) ≈ 33.7.
        EXPECT_NEAR(vp->heading, std::atan2(to.x, -to.z) * 180.0 / M_PI, 0.15) << what;
        EXPECT_NEAR(vp->pitch, std::atan2(to.y, std::hypot(to.x, to.z)) * 180.0 / M_PI, 0.05) << what;
        EXPECT_EQ(vp->roll, 0.0f) << what;
    }

    // Both are set in SetUp.
    glm::dvec3 airport{0.0};
    glm::dvec3 aircraft{0.0};
};

}  // namespace

TEST_F(GeneratedWorldViews, TowerViewFromTheTowerTheBeaconTheWindsocksOrAboveTheAirport) {
    // Nothing known: 5 m above the reference point.
    expectPlacedAt(camera->generateWorldViewPoint("Tower"), {0.0, 5.0, 0.0}, "no tower");

    // Windsocks at heights 4 and 8: the expected point is their midpoint in latitude and
    // longitude, at the mean height of 6.
    camera->setWindsockPositions({{47.4510, 8.5620, 4.0}, {47.4530, 8.5580, 8.0}});
    expectPlacedAt(camera->generateWorldViewPoint("Tower"), aboveGround(47.4520, 8.5600, 6.0), "windsocks");

    // Once a beacon is set, it is used instead of the windsocks.
    camera->setLightBeaconPosition(47.4480, 8.5650, 12.0);
    expectPlacedAt(camera->generateWorldViewPoint("Tower"), aboveGround(47.4480, 8.5650, 12.0), "beacon");

    // Once a tower is set, it is used instead of the beacon.
    camera->setTowerPosition(47.4525, 8.5630, 25.0);
    expectPlacedAt(camera->generateWorldViewPoint("Tower"), aboveGround(47.4525, 8.5630, 25.0), "tower");
    // Every terrain probe used for the lookups has been released.
    EXPECT_EQ(simctl::liveProbes(), 0);

    // "tower" in another letter case is no tower view.
    auto other = camera->generateWorldViewPoint("tower");
    // Names are matched exactly, so this view stays at the origin with heading 0.
    EXPECT_EQ(other->x, 0.0f);
    EXPECT_EQ(other->y, 0.0f);
    EXPECT_EQ(other->heading, 0.0f);
}

TEST_F(GeneratedWorldViews, RunwayViewsStandThirtyMetresLeftOfTheRunwayEnd) {
    // Each entry is name, heading, latitude and longitude.
    camera->setRunways({{"RWY36", 0.0, 47.4490, 8.5610},
                        {"RWY09", 90.0, 47.4500, 8.5570},
                        {"RWY09", 90.0, 47.4505, 8.5575}});   // the later one of a name counts
    const glm::dvec3 north = aboveGround(47.4490, 8.5610, 2.0);
    // Heading 0 points north, so 30 m left is -x; the view stands 2 m above the ground.
    expectPlacedAt(camera->generateWorldViewPoint("RWY36"), north + glm::dvec3(-30.0, 0.0, 0.0), "heading north");
    const glm::dvec3 east = aboveGround(47.4505, 8.5575, 2.0);
    // Heading 90 points east, so left is north, -z. The second RWY09 entry supplies the position.
    expectPlacedAt(camera->generateWorldViewPoint("RWY09"), east + glm::dvec3(0.0, 0.0, -30.0), "heading east");

    // Neither the reciprocal RWY27, a name that is not a runway, nor the empty name gets a
    // position: each gives the origin with zoom 1.
    for (const std::string name : {"RWY27", "Apron", ""}) {
        auto unplaced = camera->generateWorldViewPoint(name);
        EXPECT_EQ(unplaced->x, 0.0f) << name;
        EXPECT_EQ(unplaced->y, 0.0f) << name;
        EXPECT_EQ(unplaced->z, 0.0f) << name;
        EXPECT_EQ(unplaced->heading, 0.0f) << name;
        EXPECT_EQ(unplaced->zoom, 1.0f) << name;
    }
    EXPECT_EQ(simctl::liveProbes(), 0);
}

TEST_F(GeneratedWorldViews, WithoutTerrainBelowTheAirportsElevationStandsIn) {
    // A probe that finds no terrain returns an empty optional.
    simctl::setTerrain([](double, double) { return std::optional<double>(); });
    camera->setTowerPosition(47.4525, 8.5630, 25.0);
    const glm::dvec3 converted = local(47.4525, 8.5630, kElevation + 25.0) - airport;
    expectPlacedAt(camera->generateWorldViewPoint("Tower"), converted, "probe missed");
    // With no terrain the airport elevation is used as the ground, so the tower ends up about 25 m
    // above the reference point.
    EXPECT_NEAR(converted.y, 25.0, 0.1);
    EXPECT_EQ(simctl::liveProbes(), 0);
}

TEST_F(GeneratedWorldViews, GeneratedTowerViewFollowsTheAircraft) {
    camera->setTowerPosition(47.4525, 8.5630, 25.0);
    camera->setViewPoint(Mode::world, "Tower", camera->generateWorldViewPoint("Tower"));
    // The tower in absolute local coordinates, not as an offset.
    const glm::dvec3 tower = airport + aboveGround(47.4525, 8.5630, 25.0);
    for (int i = 1; i <= 20; ++i) {
        // Each frame the aircraft moves 5 m west and 2 m south, 100 m and 40 m over 20 frames,
        // staying on the slope.
        aircraft += glm::dvec3(-5.0, 0.0, 2.0);
        aircraft.y = groundHeight(aircraft.x);
        placeAircraft({aircraft.x, aircraft.y, aircraft.z, 0.0f, 0.0f, 0.0f});
        simctl::frame();
        const XPLMCameraPosition_t drawn = simctl::drawnCamera();
        // The drawn camera stays at the tower while its heading and pitch turn toward the
        // aircraft.
        EXPECT_NEAR(drawn.x, tower.x, 2e-3) << i;
        EXPECT_NEAR(drawn.y, tower.y, 2e-3) << i;
        EXPECT_NEAR(drawn.z, tower.z, 2e-3) << i;
        const glm::dvec3 to = aircraft - tower;
        EXPECT_NEAR(drawn.heading, std::atan2(to.x, -to.z) * 180.0 / M_PI, 0.15) << i;
        EXPECT_NEAR(drawn.pitch, std::atan2(to.y, std::hypot(to.x, to.z)) * 180.0 / M_PI, 0.05) << i;
    }
}
