/*
 * Tests ACFAircraft's periodic state checks, the signals they raise, and its readers of simulator
 * values. SetUp first updates a throwaway aircraft so the check timers, which all aircraft share,
 * start from zero. It then records every signal of a fresh aircraft into events as "name" or
 * "name:on"/"name:off". Tests either call update() directly with chosen elapsed times, or register
 * UpdateEveryFrame and advance simulator frames with run(). Dataref values set with at(),
 * engines() and speeds() are seen at the next check.
 */
#include "framework/aircraft/ACFAircraft.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"

#include <XPLMProcessing.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using yarlo::ACFAircraft;

namespace {

constexpr const char* kLatitude = "sim/flightmodel/position/latitude";
constexpr const char* kLongitude = "sim/flightmodel/position/longitude";
constexpr const char* kGroundSpeed = "sim/flightmodel/position/groundspeed";
// Only element 0 of this TCAS target array is used as the aircraft's vertical speed; speeds()
// fills all 64 entries.
constexpr const char* kVerticalSpeed = "sim/cockpit2/tcas/targets/position/vertical_speed";
constexpr const char* kFuelFlow = "sim/cockpit2/engine/indicators/fuel_flow_kg_sec";
constexpr const char* kBeacon = "sim/cockpit/electrical/beacon_lights_on";
constexpr const char* kOnGround = "sim/flightmodel/failures/onground_any";

// A host that calls the aircraft's update from a flight loop every frame, as a plug-in would.
class UpdateEveryFrame {
public:
    // An interval of -1 asks to be called every flight loop, and the callback returns -1 to keep
    // that going. The registration holds this, so the object must not be copied and must
    // unregister before it goes away.
    explicit UpdateEveryFrame(ACFAircraft& aircraft) : aircraft_(aircraft) {
        XPLMRegisterFlightLoopCallback(&UpdateEveryFrame::callback, -1.0f, this);
    }
    ~UpdateEveryFrame() { XPLMUnregisterFlightLoopCallback(&UpdateEveryFrame::callback, this); }
    UpdateEveryFrame(const UpdateEveryFrame&) = delete;

private:
    // elapsed is the time since the previous call, and it is passed straight to update.
    static float callback(float elapsed, float, int, void* refcon) {
        static_cast<UpdateEveryFrame*>(refcon)->aircraft_.update(elapsed);
        return -1.0f;
    }
    ACFAircraft& aircraft_;
};

class AircraftStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The check timers are shared by every aircraft; a check on a fresh one starts them at zero.
        std::make_shared<ACFAircraft>("settle", "")->update(1.0f);
        // The aircraft under test, created after the timers settle; its signals are the ones
        // recorded.
        aircraft = std::make_shared<ACFAircraft>("A321", "");
        record("parked", aircraft->onParkingStateChanged);
        record("fuel", aircraft->onFuelFlowStateChanged);
        record("weights", aircraft->onWeightsChanged);
        record("moved", aircraft->onMovedWithFuelFlow);
        record("stopped", aircraft->onStoppedWithoutFuelFlow);
        record("takeoff", aircraft->onTakeoff);
        record("belowTakeoffSpeed", aircraft->onBelowTakeoffSpeed);
        record("landing", aircraft->onLanding);
    }

    // Bool signals are recorded with their state, for example "parked:on"; signals without
    // arguments are recorded by name alone.
    void record(const std::string& name, Signal<bool>& signal) {
        signal.connect([this, name](bool state) { events.push_back(name + (state ? ":on" : ":off")); });
    }
    void record(const std::string& name, Signal<>& signal) {
        signal.connect([this, name] { events.push_back(name); });
    }
    // Events raised while the simulator runs the given number of frames.
    std::vector<std::string> run(int frames) {
        // Cleared first, so the result holds only this run's events.
        events.clear();
        for (int i = 0; i < frames; ++i)
            simctl::frame();
        return events;
    }
    static void at(double latitude, double longitude) {
        simctl::setDouble(kLatitude, latitude);
        simctl::setDouble(kLongitude, longitude);
    }
    // Both running engines get the same flow, and the other six stay at zero.
    static void engines(float flow) { simctl::setFloatArray(kFuelFlow, {flow, flow, 0, 0, 0, 0, 0, 0}); }
    static void speeds(float groundSpeed, float verticalFpm) {
        simctl::setFloat(kGroundSpeed, groundSpeed);
        std::vector<float> vertical(64, 0.0f);
        vertical[0] = verticalFpm;
        simctl::setFloatArray(kVerticalSpeed, vertical);
    }

    quorin::test::SimulatorWithPlugin sim;
    std::shared_ptr<ACFAircraft> aircraft;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// With 0.1 s frames, the fourth frame brings the elapsed time to 0.4 s, which is past 0.3 s, so
// each run(4) holds exactly one check.
TEST_F(AircraftStateTest, TypicalFlight) {
    simctl::setFramePeriod(0.1);
    UpdateEveryFrame host(*aircraft);
    simctl::setInt(kOnGround, 1);
    at(47.0, 8.5);
    EXPECT_EQ(run(4), (Events{"parked:on", "stopped"}));   // one state check per 0.4 s
    EXPECT_TRUE(aircraft->isParked());

    simctl::setInt(kBeacon, 1);
    engines(0.3f);
    // Fuel flow and the beacon together end the parked state.
    EXPECT_EQ(run(4), (Events{"fuel:on", "parked:off"}));
    EXPECT_TRUE(aircraft->isFuelFlowing());

    at(47.0001, 8.5);
    speeds(8.0f, 0.0f);
    EXPECT_EQ(run(4), (Events{"moved"}));
    // moved is raised once, not at every check.
    EXPECT_EQ(run(8), (Events{}));

    speeds(75.0f, 1800.0f);
    simctl::setInt(kOnGround, 0);
    EXPECT_EQ(run(4), (Events{"takeoff"}));
    EXPECT_EQ(run(40), (Events{}));

    // Touchdown and roll-out: below 40 knots, then more than 5 s on the ground.
    simctl::setInt(kOnGround, 1);
    speeds(60.0f, -100.0f);
    EXPECT_EQ(run(4), (Events{}));
    speeds(15.0f, 0.0f);
    EXPECT_EQ(run(4), (Events{"belowTakeoffSpeed"}));
    const Events rollOut = run(60);
    // Sixty frames at 0.1 s give six seconds on the ground, which is more than the five needed.
    EXPECT_EQ(rollOut, (Events{"landing"}));

    speeds(0.0f, 0.0f);
    engines(0.0f);
    EXPECT_EQ(run(4), (Events{"fuel:off", "stopped"}));
    simctl::setInt(kBeacon, 0);
    // Eight frames hold two checks, and each of them raises stopped again.
    EXPECT_EQ(run(8), (Events{"parked:on", "stopped", "stopped"}));
}

TEST_F(AircraftStateTest, StartPositionNeedsBothCoordinatesNonZero) {
    // With 0.5 s frames, every frame runs a check.
    simctl::setFramePeriod(0.5);
    UpdateEveryFrame host(*aircraft);
    at(0.0, 8.5);
    EXPECT_EQ(run(3), (Events{"stopped", "stopped", "stopped"}));   // never parked while the start is unknown
    at(-33.9, 151.2);
    // The new coordinates become the start position during this check, so parking is first
    // reported at the following check.
    EXPECT_EQ(run(1), (Events{"stopped"}));   // checked before the start position counts
    EXPECT_EQ(run(1), (Events{"parked:on", "stopped"}));
}

TEST_F(AircraftStateTest, StateCheckRunsWhenMoreThanThreeTenthsHavePassed) {
    const std::pair<float, std::vector<int>> cases[] = {
        {0.1f, {0, 0, 0, 1, 0, 0, 0, 1}},
        {0.5f, {1, 1}},
        {0.15f, {0, 0, 1, 0, 0, 1}},
    };
    for (const auto& [step, expected] : cases) {
        // Resets the shared timers between cases.
        std::make_shared<ACFAircraft>("settle", "")->update(1.0f);
        std::vector<int> checks;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            events.clear();
            aircraft->update(step);
            checks.push_back(static_cast<int>(events.size()));
        }
        EXPECT_EQ(checks, expected) << step;
    }
}

TEST_F(AircraftStateTest, TakeoffThresholds) {
    struct Case {
        float groundSpeed, verticalFpm;
        bool takeoff;
    };
    // Ground speed 20.6 passes and 20.5 fails; vertical speed 200 fpm passes and 199 fails.
    const Case cases[] = {{20.6f, 200.0f, true}, {20.6f, 199.0f, false}, {20.5f, 900.0f, false}, {90.0f, 2000.0f, true}};
    for (const auto& c : cases) {
        // Builds a new aircraft and resets the timers for each case. The simulator itself is not
        // reset.
        SetUp();
        engines(0.5f);
        speeds(c.groundSpeed, c.verticalFpm);
        events.clear();
        aircraft->update(0.5f);
        const bool tookOff = std::find(events.begin(), events.end(), "takeoff") != events.end();
        EXPECT_EQ(tookOff, c.takeoff) << c.groundSpeed << " " << c.verticalFpm;
    }
}

TEST_F(AircraftStateTest, LandingAfterMoreThanFiveSecondsOnTheGround) {
    engines(0.5f);
    speeds(80.0f, 1500.0f);
    // First check: fast and climbing, so takeoff is raised.
    aircraft->update(0.35f);
    speeds(30.0f, 0.0f);   // rolling fast enough to stay above takeoff speed
    simctl::setInt(kOnGround, 1);
    auto checksUntilLanding = [&] {
        for (int check = 1; check <= 40; ++check) {
            events.clear();
            aircraft->update(0.35f);
            if (std::find(events.begin(), events.end(), "landing") != events.end())
                return check;
        }
        return 0;
    };
    // 14 checks are 4.9 s, the 15th is 5.25 s.
    for (int i = 0; i < 10; ++i)
        aircraft->update(0.35f);
    simctl::setInt(kOnGround, 0);   // a bounce starts the count again
    // One check in the air starts the ground time over.
    aircraft->update(0.35f);
    simctl::setInt(kOnGround, 1);
    // Fifteen checks of 0.35 s make 5.25 s, the first total past five seconds.
    EXPECT_EQ(checksUntilLanding(), 15);
    EXPECT_EQ(checksUntilLanding(), 0);   // only once per takeoff
}

TEST_F(AircraftStateTest, FlightFactorBeaconComesFromTheAircraftsOwnDataref) {
    sim.setIdentity("FlightFactor", "A320");
    auto ff = std::make_shared<ACFAircraft>("A320.acf", "");
    bool parked = false;
    ff->onParkingStateChanged.connect([&](bool state) { parked = state; });
    at(47.0, 8.5);
    simctl::setInt(kBeacon, 1);   // not the beacon this aircraft uses
    ff->update(0.5f);
    ff->update(0.5f);
    // Two updates of 0.5 s each run at least one check, and the aircraft's own beacon dataref is
    // absent, so the beacon reads as off.
    EXPECT_TRUE(parked);   // its own beacon dataref does not exist yet: off

    simctl::defineDataref({ACFAircraft::ffA320BeaconRefName, xplmType_Float, true, 0, 1.0});
    ff->update(0.5f);
    EXPECT_FALSE(parked);
    simctl::setFloat(ACFAircraft::ffA320BeaconRefName, 0.0f);
    ff->update(0.5f);
    EXPECT_TRUE(parked);
}

TEST_F(AircraftStateTest, WeightsChangeByMoreThanHalfAKilogram) {
    // The signal fires only when the value moves more than 0.5 kg from the last value that raised
    // it. 100 raises; 100.4 is 0.4 away and does not; 100.6 is 0.6 from 100 and raises; 100.2 is
    // 0.4 from 100.6 and does not.
    const std::pair<float, bool> payloads[] = {{100.0f, true}, {100.4f, false}, {100.6f, true}, {100.2f, false}};
    for (const auto& [payload, raised] : payloads) {
        simctl::setFloat("sim/flightmodel/weight/m_fixed", payload);
        events.clear();
        aircraft->updateWeights();
        EXPECT_EQ(events == Events{"weights"}, raised) << payload;
    }
    // The stored payload is the last value that raised the signal, not the last one read.
    EXPECT_FLOAT_EQ(aircraft->getPayloadWeightKgs(), 100.6f);
    simctl::setFloat("sim/flightmodel/weight/m_fuel_total", 5000.0f);
    aircraft->updateWeights();
    EXPECT_FLOAT_EQ(aircraft->getTotalFuelWeightKgs(), 5000.0f);
}

TEST_F(AircraftStateTest, EmitAllEventsTellsTheCurrentStates) {
    engines(0.5f);
    aircraft->updateFuelFlowState();
    events.clear();
    aircraft->emitAllEvents();
    // Parking, fuel and weights are emitted in that order, each with its current value.
    EXPECT_EQ(events, (Events{"parked:off", "fuel:on", "weights"}));
}

// An empty listener throws std::bad_function_call when the signal emits. Listeners run in the
// order they were connected, so the counting one runs first.
TEST_F(AircraftStateTest, EmptyListenerRaisesTheSameEventAgainAtTheNextCheck) {
    int moved = 0;
    aircraft->onMovedWithFuelFlow.connect([&] { ++moved; });
    aircraft->onMovedWithFuelFlow.connect({});
    engines(0.5f);
    at(47.0, 8.5);
    aircraft->update(0.1f);
    at(47.001, 8.5);
    EXPECT_THROW(aircraft->update(0.5f), std::bad_function_call);
    // The throw comes before the elapsed time is reset, so an update of zero runs the check again
    // and raises moved once more.
    EXPECT_THROW(aircraft->update(0.0f), std::bad_function_call);   // the elapsed time was not reset
    EXPECT_EQ(moved, 2);
}

TEST_F(AircraftStateTest, FlightReloadWaitsForANewStartPosition) {
    engines(0.5f);
    at(47.0, 8.5);
    aircraft->update(0.1f);
    at(47.001, 8.5);
    events.clear();
    aircraft->update(0.5f);
    EXPECT_EQ(events, (Events{"fuel:on", "moved"}));

    // After a reload, the next position becomes the new start. Moving away from it is reported,
    // and the fuel state is not raised again.
    aircraft->onFlightReload();
    at(51.0, 0.5);
    events.clear();
    aircraft->update(0.5f);
    EXPECT_EQ(events, Events{});
    at(51.001, 0.5);
    aircraft->update(0.5f);
    EXPECT_EQ(events, (Events{"moved"}));
}

TEST_F(AircraftStateTest, ReadersOfTheSimulatorsValues) {
    simctl::setFloat(kGroundSpeed, 12.5f);
    simctl::setInt("sim/cockpit/electrical/strobe_lights_on", 1);
    simctl::setInt("sim/cockpit/electrical/landing_lights_on", 2);
    simctl::setFloatArray("sim/cockpit2/engine/actuators/throttle_ratio", {0, 0, 0, 0, 0, 0.8f, 0, 0});
    simctl::setDouble("sim/flightmodel/position/elevation", 432.5);
    simctl::setFloat("sim/flightmodel/position/y_agl", 15.3f);
    speeds(12.5f, -640.0f);
    at(47.25, 8.5);
    // An update with zero elapsed time still refreshes the values the readers return.
    aircraft->update(0.0f);

    EXPECT_FLOAT_EQ(aircraft->getGroundSpeed(), 12.5f);
    EXPECT_EQ(aircraft->getStrobeLightsStatus(), 1);
    EXPECT_EQ(aircraft->getLandingLightsStatus(), 2);
    // A throttle ratio equal to the given value counts as above it.
    EXPECT_TRUE(aircraft->isAnyThrottleAboveRatio(0.8f));
    EXPECT_FALSE(aircraft->isAnyThrottleAboveRatio(0.81f));
    EXPECT_FALSE(aircraft->isOnGround());
    EXPECT_TRUE(aircraft->isAirborne());
    EXPECT_FLOAT_EQ(aircraft->getVerticalSpeedFpm(), -640.0f);
    // The position is latitude, longitude and elevation.
    EXPECT_EQ(aircraft->getFlightModelPos(), glm::dvec3(47.25, 8.5, 432.5));

    simctl::setFloat("sim/flightmodel/position/y_agl", 15.2f);
    simctl::setInt(kOnGround, 1);
    aircraft->update(0.0f);
    EXPECT_FALSE(aircraft->isAirborne());
    EXPECT_TRUE(aircraft->isOnGround());
}

}  // namespace
