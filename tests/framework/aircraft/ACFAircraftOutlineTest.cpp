#include "framework/aircraft/ACFAircraft.h"
#include "framework/gfx/RenderParams.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"
#include "tests/support/NumericLocale.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <simctl/sim.h>

#include <cmath>
#include <thread>

using yarlo::ACFAircraft;
using yarlo::AircraftWidthCode;

namespace {

// Every case runs in the "C" locale and in one with a decimal comma.
class ACFAircraftOutlineTest : public quorin::test::LocaleTest {
protected:
    std::shared_ptr<ACFAircraft> measure(const std::filesystem::path& acf) {
        auto aircraft = std::make_shared<ACFAircraft>("plane", acf.string());
        aircraft->loadOutline();
        return aircraft;
    }
    std::filesystem::path write(const std::string& bytes) {
        const auto path = sim.dir / ("plane" + std::to_string(++count) + ".acf");
        quorin::test::writeFile(path, bytes);
        return path;
    }
    quorin::test::SimulatorWithPlugin sim;
    int count = 0;
};

TEST_P(ACFAircraftOutlineTest, RealAirlinerWingspanAndLength) {
    quorin::test::LogCapture log;
    const auto aircraft = measure(quorin::test::realAcfPath());
    // The file's main wing ends 16.62 m from the centre line (its sharklets are separate wings, not part of
    // the measured outline); the span is twice the tip's distance from the outline's centre, a little more
    // than twice 16.62 m. The A321 measures 34.1 m without wing-tip devices, 35.8 m with them.
    EXPECT_GE(aircraft->getWingspan(), 2 * 16.62);
    EXPECT_LE(aircraft->getWingspan(), 2 * 16.62 * 1.02);
    EXPECT_NEAR(aircraft->getWingspan(), 35.8, 35.8 * 0.07);
    EXPECT_NEAR(aircraft->getLength(), 44.5, 44.5 * 0.05);
    EXPECT_EQ(aircraft->getWidthCode(), AircraftWidthCode::c);
    const std::string text = log.text();
    EXPECT_NE(text.find("done calculating aircraft outline."), std::string::npos) << text;
    EXPECT_EQ(text.find("Error loading aircraft outline"), std::string::npos) << text;
}

TEST_P(ACFAircraftOutlineTest, NothingToReadLeavesTheMeasuresUnset) {
    quorin::test::writeFile(sim.dir / "file", "x");
    for (const auto& path : {sim.dir / "absent.acf", sim.dir / "file" / "below-a-file.acf", std::filesystem::path()}) {
        quorin::test::LogCapture log;
        const auto aircraft = measure(path);
        EXPECT_EQ(aircraft->getWingspan(), -1.0) << path;
        EXPECT_EQ(aircraft->getLength(), -1.0) << path;
        EXPECT_EQ(aircraft->getWidthCode(), AircraftWidthCode::c);
        EXPECT_NE(log.text().find("Skipping ACF load"), std::string::npos) << log.text();
    }
}

TEST_P(ACFAircraftOutlineTest, DamagedFilesAreLoggedAndLeaveTheMeasuresUnset) {
    const std::string real = quorin::test::readFile(quorin::test::realAcfPath());
    std::string binary("\x7f" "ELF\x02\x01\x01\x00", 8);
    binary += std::string(4096, '\x01');
    struct Case {
        std::string name, bytes, logged;
    };
    const Case cases[] = {
        {"binary", binary, "Error loading aircraft outline: Unknown file format: \\x7fELF"},
        {"empty", "", "Error loading aircraft outline: Unknown file format: \n"},
        {"bad number", "I\n1100 Version\nPROPERTIES_BEGIN\nP _wing/9/_Croot 1\nP _wing/9/_Ctip x\n",
         "Error loading aircraft outline: stod"},
        {"no properties", "I\n1100 Version\nACF\n", "No fuselage in the aircraft outline"},
        // Cut in the middle of a number, long before the fuselage's geometry.
        {"truncated", real.substr(0, real.find("P _part/1/_geo_xyz/4,10,0 ") + 30), "No fuselage in the aircraft outline"},
    };
    for (const auto& c : cases) {
        quorin::test::LogCapture log;
        const auto aircraft = measure(write(c.bytes));
        EXPECT_EQ(aircraft->getWingspan(), -1.0) << c.name;
        EXPECT_EQ(aircraft->getLength(), -1.0) << c.name;
        EXPECT_EQ(aircraft->getWidthCode(), AircraftWidthCode::c) << c.name;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.name << ": " << log.text();
    }
}

// Fuselage from nose to tail along the centre line and a right wing whose tip is the given point.
std::string outlineFile(double nose, double tail, double tipX, double tipZ, bool stabiliser) {
    auto ft = [](double metres) { return fmt::format("{:f}", metres / 0.3048); };
    std::string lines = "I\n1100 Version\nPROPERTIES_BEGIN\n";
    if (nose < tail)
        lines += "P _part/56/_s_dim 2\nP _part/56/_r_dim 1\nP _part/56/_geo_xyz/0,0,0 1\nP _part/56/_geo_xyz/0,0,2 " +
                 ft(nose) + "\nP _part/56/_geo_xyz/1,0,0 1\nP _part/56/_geo_xyz/1,0,2 " + ft(tail) + "\n";
    // Root at x = 1 with a zero tip chord: the leading-edge tip point is (tipX, tipZ).
    lines += "P _wing/9/_Croot " + ft(1) + "\nP _wing/9/_Ctip 0\nP _wing/9/_crib_x_arm/0 " + ft(1) +
             "\nP _wing/9/_crib_z_arm/0 " + ft(tipZ) + "\nP _wing/9/_semilen_SEG " + ft(tipX - 1) + "\n";
    if (stabiliser)
        lines += "P _wing/17/_Croot " + ft(2) + "\nP _wing/17/_Ctip " + ft(2) + "\nP _wing/17/_crib_x_arm/0 " + ft(1) +
                 "\nP _wing/17/_crib_z_arm/0 " + ft(tail) + "\nP _wing/17/_semilen_SEG " + ft(3) + "\n";
    return lines + "PROPERTIES_END\n";
}

TEST_P(ACFAircraftOutlineTest, MeasuresFromTheCentreOfNoseAndTail) {
    struct Case {
        double nose, tail, tipX, tipZ;
        bool stabiliser;
        double length, wingspan;
    };
    const Case cases[] = {
        {-10, 10, 15, 0, false, 20, 30},                          // centre at 0: twice the tip's x
        {-10, 10, 15, 8, false, 20, 2 * std::hypot(15.0, 8.0)},   // tip aft of the centre
        {-20, 10, 12, -5, false, 30, 2 * 12.0},                   // centre at -5, level with the tip
        {-10, 10, 15, 0, true, 10 + 11.5, 2 * std::hypot(15.0, 0.75)},  // the stabiliser's trailing edge sets the tail
    };
    for (const auto& c : cases) {
        const auto aircraft = measure(write(outlineFile(c.nose, c.tail, c.tipX, c.tipZ, c.stabiliser)));
        EXPECT_NEAR(aircraft->getLength(), c.length, 1e-4);
        EXPECT_NEAR(aircraft->getWingspan(), c.wingspan, 1e-4);
    }
}

TEST_P(ACFAircraftOutlineTest, FileCutInTheLastPropertyIsStillMeasured) {
    std::string bytes = outlineFile(-10, 10, 15, 0, false);
    bytes = bytes.substr(0, bytes.rfind("PROPERTIES_END"));
    bytes = bytes.substr(0, bytes.size() - 4);   // the last value loses its final digits and line feed
    const auto whole = measure(write(outlineFile(-10, 10, 15, 0, false)));
    const auto cut = measure(write(bytes));
    EXPECT_NEAR(cut->getWingspan(), whole->getWingspan(), 1e-2);
    EXPECT_NEAR(cut->getLength(), 20.0, 1e-4);
}

TEST_P(ACFAircraftOutlineTest, NoFuselageIsNotMeasured) {
    for (const bool stabiliser : {false, true}) {
        quorin::test::LogCapture log;
        const auto aircraft = measure(write(outlineFile(0, 0, 15, 0, stabiliser)));
        EXPECT_EQ(aircraft->getWingspan(), -1.0);
        EXPECT_EQ(aircraft->getLength(), -1.0);
        EXPECT_NE(log.text().find("No fuselage in the aircraft outline"), std::string::npos);
    }
}

TEST_P(ACFAircraftOutlineTest, OutlineIsMeasuredOffTheMainThreadWithoutSimulatorCalls) {
    const auto aircraft = std::make_shared<ACFAircraft>("plane", write(outlineFile(-10, 10, 15, 0, false)).string());
    const int faultsBefore = simctl::threadFaults();
    simctl::setRecording(true);
    simctl::clearRecordedCalls();
    std::thread worker([aircraft] { aircraft->loadOutline(); });
    worker.join();
    EXPECT_EQ(simctl::threadFaults(), faultsBefore);
    EXPECT_TRUE(simctl::recordedCalls().empty());
    EXPECT_NEAR(aircraft->getWingspan(), 30.0, 1e-4);
}

TEST_P(ACFAircraftOutlineTest, DebugDrawingShowsEveryOutlineClosed) {
    const auto aircraft = measure(write(outlineFile(-10, 10, 15, 0, true)));
    std::vector<std::pair<glm::vec3, glm::vec3>> lines;
    std::vector<glm::vec4> colours;
    glm::vec3 centre(0.0f);
    float radius = 0.0f;
    int segments = 0;
    yarlo::gfx::RenderParams params;
    params.debugDraw.line = [&](const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) {
        lines.emplace_back(from, to);
        colours.push_back(colour);
    };
    params.debugDraw.point = [&](const glm::vec3& position, float size, const glm::vec4& colour, int count) {
        centre = position;
        radius = size;
        segments = count;
        colours.push_back(colour);
    };
    aircraft->onDebugDraw3D(params);

    // Fuselage 3 points, right wing 4, right stabiliser 4; no left wing or stabiliser in the file.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_NEAR(lines[0].first.z, -10.0f, 1e-4);
    EXPECT_NEAR(lines[0].second.z, 10.0f, 1e-4);
    EXPECT_EQ(lines[2].second, lines[0].first);   // each outline is closed
    EXPECT_EQ(lines[6].second, lines[3].first);
    for (const auto& line : lines)
        EXPECT_EQ(line.first.y, 0.0f);
    EXPECT_NEAR(centre.z, 0.75f, 1e-4);
    EXPECT_NEAR(radius, std::hypot(15.0, 0.75), 1e-4);
    EXPECT_EQ(segments, 6);
    for (const auto& colour : colours)
        EXPECT_EQ(colour, glm::vec4(0, 1, 1, 1));

    // In the local frame of the last update: facing east, the centre lies 0.75 m west of the aircraft.
    simctl::setFloat("sim/flightmodel/position/psi", 90.0f);
    simctl::setDouble("sim/flightmodel/position/local_x", 100.0);
    aircraft->update(0.0f);
    aircraft->onDebugDraw3D(params);
    EXPECT_NEAR(centre.x, 100.0f - 0.75f, 1e-3);
    EXPECT_NEAR(centre.z, 0.0f, 1e-3);

    params.debugDraw.line = nullptr;
    EXPECT_THROW(aircraft->onDebugDraw3D(params), std::bad_function_call);
}

INSTANTIATE_TEST_SUITE_P(Locales, ACFAircraftOutlineTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

}  // namespace
