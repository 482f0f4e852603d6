/*
 * Checks ACFAircraft's construction, identity logging, weight and gear reading, and its
 * aircraft-to-local frame conversions against the simulator stub that `SimulatorWithPlugin`
 * provides. Each test sets the datarefs it cares about through `simctl` before building an
 * aircraft, because weights and gear are read only at construction. Position and attitude come
 * into play only after `update`, which stores them for later conversions. Loops that remove
 * datarefs call `sim.reset()` first, so each iteration starts from the full default set. The
 * width-code test needs no fixture and exercises only the free function.
 */
#include "framework/aircraft/ACFAircraft.h"
#include "framework/core/math/Math.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

using yarlo::ACFAircraft;
using yarlo::AircraftWidthCode;

namespace {

// Every test builds its aircraft through `make`, which defaults to the name "A321" and an empty
// acf path, after the stub has been prepared.
class ACFAircraftTest : public ::testing::Test {
protected:
    std::shared_ptr<ACFAircraft> make(const std::string& name = "A321", const std::string& acf = "") {
        return std::make_shared<ACFAircraft>(name, acf);
    }
    quorin::test::SimulatorWithPlugin sim;
};

TEST_F(ACFAircraftTest, MissingRequiredDatarefFailsConstruction) {
    const char* required[] = {
        "sim/aircraft/view/acf_author", "sim/aircraft/view/acf_descrip", "sim/flightmodel/position/local_x",
        "sim/flightmodel/position/psi", "sim/cockpit/electrical/beacon_lights_on",
        "sim/cockpit2/engine/indicators/fuel_flow_kg_sec", "sim/flightmodel/position/y_agl",
        "sim/aircraft/weight/acf_m_max", "sim/flightmodel/weight/m_fuel_total",
        "sim/cockpit/electrical/strobe_lights_on", "sim/flightmodel/failures/onground_any",
    };
    for (const char* name : required) {
        // Resetting before each removal keeps earlier removals from piling up, so exactly one
        // dataref is missing when construction runs.
        sim.reset();
        simctl::removeDataref(name);
        try {
            make();
            // Reached only if construction did not throw, which counts as a failure for that
            // dataref.
            ADD_FAILURE() << "constructed without " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Couldn't find aircraft datarefs") << name;
        }
    }
    // The gear and door datarefs fail with their own messages, so each message names the group
    // that was missing.
    const std::pair<const char*, const char*> others[] = {
        {"sim/aircraft/parts/acf_gear_ynodef", "Couldn't find gear datarefs"},
        {"sim/aircraft/view/acf_door_z", "Couldn't find door datarefs"},
    };
    for (const auto& [name, message] : others) {
        sim.reset();
        simctl::removeDataref(name);
        try {
            make();
            ADD_FAILURE() << "constructed without " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message) << name;
        }
    }
}

// All four are removed together, and construction must still succeed without any of them.
TEST_F(ACFAircraftTest, OptionalDatarefsMayBeMissing) {
    for (const char* name : {"sim/flightmodel/position/phi", "sim/flightmodel/position/theta",
                             "sim/flightmodel/position/elevation", "sim/aircraft/view/acf_livery_path"})
        simctl::removeDataref(name);
    EXPECT_NO_THROW(make());
}

TEST_F(ACFAircraftTest, IdentityAndSpecialCases) {
    struct Case {
        std::string name, author, description, expected;
    };
    // As the cases show, the special case depends on the file name, the exact author text and
    // sometimes the description. "a321_StdDef.acf" still matches, a lower-case author gives
    // "none", a 737-900 description gives "none", and "b738" without ".acf" gives "none".
    const Case cases[] = {
        {"a321.acf", "Soaring Wren", "A321", "a321Toliss"},
        {"a321_StdDef.acf", "Soaring Wren", "", "a321Toliss"},
        {"a321.acf", "soaring wren", "", "none"},
        {"A320.acf", "FlightFactor", "x", "a320FlightFactor"},
        {"b738.acf", "Pell Marrow", "Boeing 737-800", "b738PellMarrow"},
        {"b738.acf", "Pell Marrow", "Boeing 737-900", "none"},
        {"b738", "Pell Marrow", "Boeing 737-800", "none"},
    };
    for (const auto& c : cases) {
        sim.reset();
        sim.setIdentity(c.author, c.description);
        quorin::test::LogCapture log;
        const auto aircraft = make(c.name);
        EXPECT_TRUE(aircraft->isLoaded());
        EXPECT_EQ(aircraft->getDescription(), c.description);
        const std::string text = log.text();
        EXPECT_NE(text.find("Loading aircraft " + c.name + ":" + c.author + ":" + c.description), std::string::npos)
            << text;
        // The trailing line feed makes the expected name the whole rest of the line, so a longer
        // special-case name cannot pass by prefix.
        EXPECT_NE(text.find("Special case aircraft: " + c.expected + "\n"), std::string::npos) << text;
    }
}

TEST_F(ACFAircraftTest, TextDatarefsEndAtTheirFirstZeroOrTheirLength) {
    // Neither buffer holds a zero, so the description is all 260 bytes. The 700-byte author must
    // not stop construction either.
    simctl::setBytes("sim/aircraft/view/acf_descrip", std::vector<char>(260, 'd'));
    simctl::setBytes("sim/aircraft/view/acf_author", std::vector<char>(700, 'a'));
    EXPECT_EQ(make()->getDescription(), std::string(260, 'd'));

    std::vector<char> withZero = {'B', '7', '3', '8', '\0', 'x', 'y'};
    simctl::setBytes("sim/aircraft/view/acf_descrip", withZero);
    EXPECT_EQ(make()->getDescription(), "B738");
    // An empty aircraft name leaves the aircraft not loaded.
    EXPECT_FALSE(make("")->isLoaded());
}

TEST_F(ACFAircraftTest, WeightsAreReadAtConstruction) {
    simctl::setFloat("sim/aircraft/weight/acf_m_empty", 48000.5f);
    simctl::setFloat("sim/aircraft/weight/acf_m_fuel_tot", 18600.0f);
    simctl::setFloat("sim/aircraft/weight/acf_m_max", 89000.0f);
    const auto aircraft = make();
    // The maximum weight is changed after construction, yet the getter must still report 89000,
    // which proves the value was read once. Payload and total fuel stay at zero because no update
    // has run.
    simctl::setFloat("sim/aircraft/weight/acf_m_max", 1.0f);
    EXPECT_DOUBLE_EQ(aircraft->getEmptyWeightKgs(), 48000.5);
    EXPECT_DOUBLE_EQ(aircraft->getMaxFuelWeightKgs(), 18600.0);
    EXPECT_DOUBLE_EQ(aircraft->getMaxWeightKgs(), 89000.0);
    EXPECT_FLOAT_EQ(aircraft->getPayloadWeightKgs(), 0.0f);
    EXPECT_FLOAT_EQ(aircraft->getTotalFuelWeightKgs(), 0.0f);
}

TEST_F(ACFAircraftTest, GearFurthestForwardIsChosen) {
    struct Case {
        std::vector<float> z;
        std::size_t expected;
    };
    // The gear with the smallest z wins. In the second case every value is 1000 or more and index
    // 0 is expected. With two gears at -3, the earlier index 1 is kept. In the last case, -2 at
    // index 9 beats -1 at index 0.
    const Case cases[] = {
        {{2, -15, 3, 3, 0, 0, 0, 0, 0, 0}, 1},
        {{1500, 1000, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, 0},  // nothing below 1000
        {{5, -3, -3, 5, 5, 5, 5, 5, 5, 5}, 1},                               // ties keep the earlier gear
        {{-1, 0, 0, 0, 0, 0, 0, 0, 0, -2}, 9},
    };
    for (const auto& c : cases) {
        std::vector<float> x(10), y(10);
        // x is i + 0.5 and y is -i, so each gear's x and y differ from every other gear's, and a
        // wrong index shows in both checks.
        for (int i = 0; i < 10; ++i) {
            x[i] = static_cast<float>(i) + 0.5f;
            y[i] = -static_cast<float>(i);
        }
        simctl::setFloatArray("sim/aircraft/parts/acf_gear_xnodef", x);
        simctl::setFloatArray("sim/aircraft/parts/acf_gear_ynodef", y);
        simctl::setFloatArray("sim/aircraft/parts/acf_gear_znodef", c.z);
        const auto aircraft = make();
        const yarlo::RelativeLocation& gear = aircraft->getRelativeGearLocation();
        EXPECT_FLOAT_EQ(gear.x, x[c.expected]);
        EXPECT_FLOAT_EQ(gear.y, y[c.expected]);
        EXPECT_FLOAT_EQ(gear.z, c.z[c.expected]);
        EXPECT_FLOAT_EQ(gear.psi, 0.0f);
    }
}

// Position and attitude as the last update stored them.
void placeAircraft(const glm::dvec3& local, float pitch, float roll, float heading) {
    simctl::setDouble("sim/flightmodel/position/local_x", local.x);
    simctl::setDouble("sim/flightmodel/position/local_y", local.y);
    simctl::setDouble("sim/flightmodel/position/local_z", local.z);
    simctl::setFloat("sim/flightmodel/position/theta", pitch);
    simctl::setFloat("sim/flightmodel/position/phi", roll);
    simctl::setFloat("sim/flightmodel/position/psi", heading);
}

TEST_F(ACFAircraftTest, AircraftFrameToLocalFrame) {
    const auto aircraft = make();
    struct Case {
        float pitch, roll, heading;
        yarlo::RelativeLocation point;
        glm::dvec3 expectedOffset;
    };
    // Forward is -z. Facing east (heading 90) turns ten metres ahead into +10 x, and nose up turns
    // it into +10 y. Rolled right, the right wing at +x maps to -y. Heading 180 flips x, while the
    // point's own psi of 7 is ignored.
    const Case cases[] = {
        {0, 0, 0, {1, 2, 3, 0}, {1, 2, 3}},
        {0, 0, 90, {0, 0, -10, 0}, {10, 0, 0}},   // ten metres ahead, facing east
        {90, 0, 0, {0, 0, -10, 0}, {0, 10, 0}},   // nose up
        {0, 90, 0, {10, 0, 0, 0}, {0, -10, 0}},   // rolled right: the right wing points down
        {0, 0, 180, {2, 0, 0, 7}, {-2, 0, 0}},    // psi of the point plays no part
    };
    const glm::dvec3 position(100.0, 20.0, -300.0);
    for (const auto& c : cases) {
        placeAircraft(position, c.pitch, c.roll, c.heading);
        // The conversion uses the values this update stores, not the live datarefs.
        aircraft->update(0.0f);
        glm::dvec3 out;
        aircraft->acfToLocalCoord(c.point, out);
        EXPECT_NEAR(out.x, position.x + c.expectedOffset.x, 1e-4);
        EXPECT_NEAR(out.y, position.y + c.expectedOffset.y, 1e-4);
        EXPECT_NEAR(out.z, position.z + c.expectedOffset.z, 1e-4);
    }
}

TEST_F(ACFAircraftTest, ConversionUsesWhatTheLastUpdateStored) {
    const auto aircraft = make();
    placeAircraft({50, 60, 70}, 0, 0, 90);
    glm::dvec3 out;
    // With a heading of 90 stored, the point (1, 2, 3) maps to x = 50 - 3 = 47, y = 60 + 2 = 62
    // and z = 70 + 1 = 71. The datarefs are zeroed first to show they are not read again.
    aircraft->acfToLocalCoord({1, 2, 3, 0}, out);   // nothing stored yet: zero position and attitude
    EXPECT_EQ(out, glm::dvec3(1, 2, 3));
    aircraft->update(0.0f);
    placeAircraft({0, 0, 0}, 0, 0, 0);
    aircraft->acfToLocalCoord({1, 2, 3, 0}, out);
    EXPECT_NEAR(out.x, 50 - 3, 1e-4);
    EXPECT_NEAR(out.y, 62, 1e-4);
    EXPECT_NEAR(out.z, 70 + 1, 1e-4);
}

TEST_F(ACFAircraftTest, MatrixAgreesWithThePointConversion) {
    // Gear 0, with z = -12, is the furthest forward and becomes the reference gear that the later
    // check on `gear.z` expects.
    simctl::setFloatArray("sim/aircraft/parts/acf_gear_xnodef", {0, -3, 3, 0, 0, 0, 0, 0, 0, 0});
    simctl::setFloatArray("sim/aircraft/parts/acf_gear_ynodef", {-2, -2, -2, 0, 0, 0, 0, 0, 0, 0});
    simctl::setFloatArray("sim/aircraft/parts/acf_gear_znodef", {-12, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    simctl::setFloat("sim/aircraft/view/acf_peX", -0.5f);
    simctl::setFloat("sim/aircraft/view/acf_peY", 1.2f);
    simctl::setFloat("sim/aircraft/view/acf_peZ", -14.0f);
    const auto aircraft = make();
    placeAircraft({-1200.5, 35.25, 8800.0}, 7.5f, -12.0f, 231.0f);
    aircraft->update(0.0f);

    const ACFAircraft::LocalLocation& location = aircraft->getLocalLocation();
    EXPECT_FLOAT_EQ(location.x, -1200.5f);
    EXPECT_FLOAT_EQ(location.y, 35.25f);
    EXPECT_FLOAT_EQ(location.z, 8800.0f);
    EXPECT_FLOAT_EQ(location.pitch, 7.5f);
    EXPECT_FLOAT_EQ(location.roll, -12.0f);
    EXPECT_FLOAT_EQ(location.heading, 231.0f);

    // The matrix must place the gear where `getGearPosition` does, within a millimetre.
    const glm::dmat4 matrix = aircraft->createPlaneToLocalMatrix();
    const yarlo::RelativeLocation gear = aircraft->getRelativeGearLocation();
    const glm::dvec3 gearLocal = aircraft->getGearPosition();
    const glm::dvec3 viaMatrix = yarlo::math::transformPoint(matrix, glm::dvec3(gear.x, gear.y, gear.z));
    EXPECT_NEAR(glm::length(gearLocal - viaMatrix), 0.0, 1e-3);
    EXPECT_FLOAT_EQ(gear.z, -12.0f);

    glm::dvec3 head;
    aircraft->acfToLocalCoord({-0.5f, 1.2f, -14.0f, 0.0f}, head);
    EXPECT_NEAR(glm::length(aircraft->getPilotHeadLocalPos(true) - head), 0.0, 1e-9);
    // Passing `false` keeps the earlier head offset. Passing `true` reads `acf_peZ` again, and the
    // change from -14 to 3 moves the head 17 m, which is more than the 10 m the test requires.
    simctl::setFloat("sim/aircraft/view/acf_peZ", 3.0f);
    EXPECT_NEAR(glm::length(aircraft->getPilotHeadLocalPos(false) - head), 0.0, 1e-9);   // not read again
    EXPECT_GT(glm::length(aircraft->getPilotHeadLocalPos(true) - head), 10.0);
}

TEST(WidthCode, IcaoWingspanLimits) {
    // Each lower limit belongs to the larger code: 15.0 is b, 24.0 is c, 36.0 is d, 52.0 is e and
    // 65.0 is f. The values -1, 0 and NaN all fall back to c.
    const std::pair<double, AircraftWidthCode> cases[] = {
        {-1.0, AircraftWidthCode::c}, {0.0, AircraftWidthCode::c},   {std::nan(""), AircraftWidthCode::c},
        {10.0, AircraftWidthCode::a}, {14.99, AircraftWidthCode::a}, {15.0, AircraftWidthCode::b},
        {23.9, AircraftWidthCode::b}, {24.0, AircraftWidthCode::c},  {35.8, AircraftWidthCode::c},
        {36.0, AircraftWidthCode::d}, {51.9, AircraftWidthCode::d},  {52.0, AircraftWidthCode::e},
        {64.99, AircraftWidthCode::e}, {65.0, AircraftWidthCode::f}, {80.0, AircraftWidthCode::f},
    };
    for (const auto& [span, code] : cases)
        EXPECT_EQ(yarlo::widthCodeForWingspan(span), code) << span;
}

}  // namespace
