/*
 * Drives the door controls of ACFAircraft against the simulated simulator of simctl. Each test
 * defines datarefs or commands, has make() write a door table and build an aircraft, then calls
 * openDoor and closeDoor. Simulated time is advanced in frames of a quarter second, and the test
 * checks values written, command phases, the control's state and the close callbacks. The table
 * must be written before the aircraft is constructed, and every make() call rewrites it.
 */
#include "framework/aircraft/ACFAircraft.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"

#include <gtest/gtest.h>
#include <simctl/commands.h>

#include <stdexcept>

using yarlo::ACFAircraft;
using yarlo::DoorControl;
using yarlo::DoorPosition;

namespace {

class AircraftDoorControlTest : public ::testing::Test {
protected:
    // Gives the simulator the same author and description as the acf entry that make() writes. A
    // quarter-second frame makes a delay of d seconds show between d - 0.5 and d + 0.5 in the
    // checks.
    void SetUp() override {
        sim.setIdentity("Maker", "Jet");
        simctl::setFramePeriod(0.25);
    }
    // One door at LF1 driven by the given texts and values; LF2 and LF3 follow it with "none".
    std::shared_ptr<ACFAircraft> make(const std::string& open, int openValue, int openDelay, const std::string& close,
                                      int closeValue, int closeDelay, int type = 0) {
        // Type 0 is used for dataref doors and type 1 for command doors in these tests.
        const std::string door = fmt::format(
            R"(<door position="LF1" x="1" opendref="{}" openvalue="{}" opendelay="{}" closedref="{}" closevalue="{}" closedelay="{}" type="{}"/>)",
            open, openValue, openDelay, close, closeValue, closeDelay, type);
        const std::string none =
            R"(opendref="none" openvalue="1" opendelay="0" closedref="none" closevalue="0" closedelay="0")";
        quorin::test::writeFile(sim.doorTable(),
                                R"(<aircraft><acf name="plane.acf" author="Maker" description="Jet">)" + door +
                                    R"(<door position="LF2" x="2" )" + none + R"(/><door position="LF3" x="3" )" +
                                    none + "/></acf></aircraft>");
        // Constructed only after the table is on disk.
        return std::make_shared<ACFAircraft>("plane.acf", "");
    }
    int state(ACFAircraft& aircraft, DoorPosition position = DoorPosition::LF1) {
        return aircraft.getDoorControl(position)->state;
    }
    static void seconds(double s) { simctl::advance(s); }

    quorin::test::SimulatorWithPlugin sim;
};

TEST_F(AircraftDoorControlTest, OpeningWaitsThenWritesEachKindOfDataref) {
    struct Case {
        const char* text;
        int types;
        int length;
        std::function<float()> read;
    };
    const Case cases[] = {
        {"door/f", xplmType_Float, 0, [] { return simctl::getFloat("door/f"); }},
        {"door/d", xplmType_Float | xplmType_Double, 0, [] { return static_cast<float>(simctl::getDouble("door/d")); }},
        {"door/i", xplmType_Int, 0, [] { return static_cast<float>(simctl::getInt("door/i")); }},
        {"door/fa[2]", xplmType_FloatArray, 4, [] { return simctl::getFloatArray("door/fa")[2]; }},
        {"door/first[0]", xplmType_FloatArray, 4, [] { return simctl::getFloatArray("door/first")[0]; }},
        {"door/ia[3]", xplmType_IntArray, 4, [] { return static_cast<float>(simctl::getIntArray("door/ia")[3]); }},
    };
    for (const auto& c : cases) {
        std::string name = c.text;
        // Strips any bracketed index: "door/fa[2]" becomes "door/fa", and text without '[' is kept
        // whole.
        name = name.substr(0, name.find('['));
        // Writable, with the given array length, starting at 0.
        simctl::defineDataref({name, c.types, true, c.length, 0.0});
        // Opens to 1 after 2 s, closes to 0 after 1 s.
        const auto aircraft = make(c.text, 1, 2, c.text, 0, 1);
        aircraft->openDoor(DoorPosition::LF1);
        EXPECT_EQ(state(*aircraft), DoorControl::opening) << c.text;
        EXPECT_TRUE(aircraft->isDoorMoving(DoorPosition::LF1));
        // Half a second before the opening delay ends nothing is written yet; half a second after
        // it, the value is written exactly once.
        seconds(1.5);
        EXPECT_EQ(c.read(), 0.0f) << c.text;
        seconds(1.0);
        EXPECT_EQ(c.read(), 1.0f) << c.text;
        EXPECT_EQ(state(*aircraft), DoorControl::open);
        EXPECT_EQ(simctl::writeCount(name), 1);

        // Closing writes at once and counts as done after its delay.
        int closed = 0;
        // Unlike opening, closing writes at once; only the callback waits for the close delay.
        aircraft->closeDoor(DoorPosition::LF1, [&] { ++closed; });
        EXPECT_EQ(c.read(), 0.0f) << c.text;
        EXPECT_EQ(state(*aircraft), DoorControl::closing);
        EXPECT_EQ(closed, 0);
        seconds(1.0);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(state(*aircraft), DoorControl::closed);
    }
}

TEST_F(AircraftDoorControlTest, IntegerDatarefsGetTheTruncatedValue) {
    simctl::defineDataref({"door/i", xplmType_Int, true, 0, 0.0});
    const auto aircraft = make("door/i", 3, 0, "door/i", -2, 0);
    // Overrides the open value after construction; the int dataref then receives 2, a truncation,
    // not a rounding to 3.
    aircraft->getDoorControl(DoorPosition::LF1)->openValue = 2.9f;
    aircraft->openDoor(DoorPosition::LF1);
    simctl::frame();
    EXPECT_EQ(simctl::getInt("door/i"), 2);
}

// The dataref already holds 1, which is both the open and the close value. So both moves finish
// immediately, the callback runs at once and nothing is written.
TEST_F(AircraftDoorControlTest, DoorAlreadyInPlaceNeedsNoTimer) {
    simctl::defineDataref({"door/f", xplmType_Float, true, 0, 1.0});
    const auto aircraft = make("door/f", 1, 5, "door/f", 1, 5);
    aircraft->openDoor(DoorPosition::LF1);
    EXPECT_EQ(state(*aircraft), DoorControl::open);
    int closed = 0;
    aircraft->closeDoor(DoorPosition::LF1, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(state(*aircraft), DoorControl::closed);
    EXPECT_EQ(simctl::writeCount("door/f"), 0);
}

// A command door sends begin and end together after the opening delay of 3 s. Closing sends its
// command at once, and the callback follows after the 2 s close delay.
TEST_F(AircraftDoorControlTest, CommandDoors) {
    simctl::defineCommand({"door/open", "Open the door"});
    simctl::defineCommand({"door/close", "Close the door"});
    const auto aircraft = make("door/open", 1, 3, "door/close", 0, 2, 1);
    aircraft->openDoor(DoorPosition::LF1);
    seconds(2.5);
    EXPECT_EQ(simctl::simulatorHandled("door/open", xplm_CommandBegin), 0);
    seconds(1.0);
    EXPECT_EQ(simctl::simulatorHandled("door/open", xplm_CommandBegin), 1);
    EXPECT_EQ(simctl::simulatorHandled("door/open", xplm_CommandEnd), 1);
    EXPECT_EQ(state(*aircraft), DoorControl::open);

    bool closed = false;
    aircraft->closeDoor(DoorPosition::LF1, [&] { closed = true; });
    EXPECT_EQ(simctl::simulatorHandled("door/close", xplm_CommandBegin), 1);   // at once
    EXPECT_FALSE(closed);
    seconds(2.0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(state(*aircraft), DoorControl::closed);
}

TEST_F(AircraftDoorControlTest, MissingTargetsFinishAtOnce) {
    struct Case {
        const char* text;
        int type;
    };
    // A command that does not exist, "none" without its dummy dataref, a dataref that does not exist, and an
    // index that reads negative, which must not reach the simulator.
    const Case cases[] = {{"door/nocommand", 1}, {"none", 0}, {"door/nodataref", 0}, {"door/fa[-2]", 0}};
    simctl::defineDataref({"door/fa", xplmType_FloatArray, true, 4, 0.0});
    for (const auto& c : cases) {
        const auto aircraft = make(c.text, 1, 2, c.text, 0, 2, c.type);
        // Recording starts after make(), so only the calls made by openDoor and closeDoor are
        // counted.
        simctl::setRecording(true);
        simctl::clearRecordedCalls();
        aircraft->openDoor(DoorPosition::LF1);
        EXPECT_EQ(state(*aircraft), DoorControl::open) << c.text;
        int closed = 0;
        aircraft->closeDoor(DoorPosition::LF1, [&] { ++closed; });
        EXPECT_EQ(closed, 1) << c.text;
        EXPECT_EQ(state(*aircraft), DoorControl::closed) << c.text;
        // No array get or set and no flight loop means the negative index never reached the
        // simulator and no timer was set.
        EXPECT_EQ(simctl::countCalls("XPLMGetDatavf") + simctl::countCalls("XPLMSetDatavf"), 0u) << c.text;
        EXPECT_EQ(simctl::countCalls("XPLMCreateFlightLoop"), 0u) << c.text;
        simctl::setRecording(false);
    }
}

TEST_F(AircraftDoorControlTest, DummyDatarefDrivesNoneDoors) {
    simctl::defineDataref({"wux/aos/dummy", xplmType_Int, true, 0, 0.0});
    // "none" stands for the dummy dataref, as the splitting test shows.
    const auto aircraft = make("none", 1, 1, "none", 0, 1);
    aircraft->openDoor(DoorPosition::LF1);
    seconds(1.0);
    EXPECT_EQ(simctl::getInt("wux/aos/dummy"), 1);
}

// The close starts while the 3 s opening timer is still pending. When that timer fires at 3.5 s,
// the door is found closed and left at 0.
TEST_F(AircraftDoorControlTest, ClosingBeforeTheOpeningTimerFires) {
    simctl::defineDataref({"door/f", xplmType_Float, true, 0, 0.0});
    const auto aircraft = make("door/f", 1, 3, "door/f", 0, 1);
    aircraft->openDoor(DoorPosition::LF1);
    seconds(0.5);
    simctl::setFloat("door/f", 0.5f);   // the door is somewhere in between
    int closed = 0;
    aircraft->closeDoor(DoorPosition::LF1, [&] { ++closed; });
    seconds(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(state(*aircraft), DoorControl::closed);
    seconds(2.0);   // the opening timer fires and finds the door closed
    EXPECT_EQ(simctl::getFloat("door/f"), 0.0f);
    EXPECT_EQ(state(*aircraft), DoorControl::closed);
}

TEST_F(AircraftDoorControlTest, NoControlsAtAll) {
    // No door table is written here, so there is no control: closing runs no callback and nothing
    // moves.
    const auto aircraft = std::make_shared<ACFAircraft>("plane.acf", "");
    EXPECT_EQ(aircraft->getDoorControl(DoorPosition::LF1), nullptr);
    bool closed = false;
    aircraft->closeDoor(DoorPosition::LF1, [&] { closed = true; });
    aircraft->openDoor(DoorPosition::LF1);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(aircraft->isDoorMoving(DoorPosition::LF1));
}

TEST_F(AircraftDoorControlTest, PositionWithoutControlFinishesAtOnce) {
    // RB2 has no entry in the table, yet it gets a control that reports closed and runs the
    // callback at once.
    const auto aircraft = make("none", 1, 1, "none", 0, 1);
    bool closed = false;
    aircraft->closeDoor(DoorPosition::RB2, [&] { closed = true; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(state(*aircraft, DoorPosition::RB2), DoorControl::closed);
}

TEST_F(AircraftDoorControlTest, MalformedIndexFailsWithoutChangingTheState) {
    simctl::defineDataref({"door/fa", xplmType_FloatArray, true, 4, 0.0});
    // A non-numeric index throws invalid_argument, and one too large for an int throws
    // out_of_range. Either way the door stays idle.
    const std::pair<const char*, bool> cases[] = {{"door/fa[x]", true}, {"door/fa[99999999999]", false}};
    for (const auto& [text, invalid] : cases) {
        const auto aircraft = make(text, 1, 1, text, 0, 1);
        if (invalid) {
            EXPECT_THROW(aircraft->openDoor(DoorPosition::LF1), std::invalid_argument);
            EXPECT_THROW(aircraft->closeDoor(DoorPosition::LF1, {}), std::invalid_argument);
        } else {
            EXPECT_THROW(aircraft->openDoor(DoorPosition::LF1), std::out_of_range);
            EXPECT_THROW(aircraft->closeDoor(DoorPosition::LF1, {}), std::out_of_range);
        }
        EXPECT_EQ(state(*aircraft), DoorControl::idle);
    }
}

TEST_F(AircraftDoorControlTest, SplittingDataRefTexts) {
    struct Case {
        const char* text;
        const char* name;
        int index;
    };
    // A missing closing bracket still gives the index, a negative index is returned as read, and
    // text without an index gives -1.
    const Case cases[] = {
        {"sim/door", "sim/door", -1}, {"sim/door[2]", "sim/door", 2}, {"sim/door[7", "sim/door", 7},
        {"none", "wux/aos/dummy", -1}, {"sim/door[-3]", "sim/door", -3},
    };
    for (const auto& c : cases) {
        std::string name;
        int index = 0;
        ACFAircraft::extractDataRefIndex(c.text, &name, &index);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(index, c.index);
    }
}

// The aircraft is destroyed while the close timer is pending. The timer then neither runs the
// callback nor writes, so the 0.5 set afterwards stays.
TEST_F(AircraftDoorControlTest, TimerOfAGoneAircraftDoesNothing) {
    simctl::defineDataref({"door/f", xplmType_Float, true, 0, 0.0});
    bool closed = false;
    {
        const auto aircraft = make("door/f", 1, 1, "door/f", 0, 1);
        aircraft->openDoor(DoorPosition::LF1);
        simctl::setFloat("door/f", 1.0f);
        aircraft->closeDoor(DoorPosition::LF1, [&] { closed = true; });
    }
    simctl::setFloat("door/f", 0.5f);
    seconds(2.0);
    EXPECT_FALSE(closed);
    EXPECT_EQ(simctl::getFloat("door/f"), 0.5f);
}

}  // namespace
