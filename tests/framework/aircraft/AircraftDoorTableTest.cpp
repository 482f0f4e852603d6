/*
 * Tests how ACFAircraft builds door locations and door controls from the plug-in's aircraft.xml
 * table, and how it falls back to the simulator's door datarefs when no entry matches. Each test
 * writes the whole table with table() and acf(), then builds a fresh aircraft with make() and
 * checks positions with expectLocation. SetUp gives every aircraft the same author, description
 * and door datarefs, so the fallback LF1 location is always (-1.5, 0.5, -9.0) with psi 5. The
 * suite runs once for each locale in kLocales, so numbers in the table are read with both decimal
 * separators.
 */
#include "framework/aircraft/ACFAircraft.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using yarlo::ACFAircraft;
using yarlo::DoorPosition;

namespace {

// Matches the identity SetUp puts in the simulator together with make()'s default file name, so an
// <acf> carrying it is the entry the aircraft reads.
constexpr const char* kEntry = R"(name="plane.acf" author="Maker" description="Jet")";

// Every case runs in the "C" locale and in one with a decimal comma.
class AircraftDoorTableTest : public quorin::test::LocaleTest {
protected:
    // Entries are matched against this author and description, and the three door datarefs give
    // the location used when no entry applies.
    void SetUp() override {
        sim.setIdentity("Maker", "Jet");
        simctl::setFloat("sim/aircraft/view/acf_door_x", -1.5f);
        simctl::setFloat("sim/aircraft/view/acf_door_y", 0.5f);
        simctl::setFloat("sim/aircraft/view/acf_door_z", -9.0f);
    }
    // Replaces the whole file on each call, so earlier entries are gone; table("") still leaves an
    // empty <aircraft> root.
    void table(const std::string& entries) {
        quorin::test::writeFile(sim.doorTable(), "<?xml version=\"1.0\"?>\n<aircraft>\n" + entries + "</aircraft>\n");
    }
    // A new aircraft reads the table when it is built, so tests call this again after rewriting
    // the table.
    std::shared_ptr<ACFAircraft> make(const std::string& name = "plane.acf") {
        return std::make_shared<ACFAircraft>(name, "");
    }
    // The identity string is copied into the opening tag unchanged, so tests can drop or add
    // attributes such as id.
    static std::string acf(const std::string& identity, const std::string& doors) {
        return "<acf " + identity + ">\n" + doors + "</acf>\n";
    }
    // ASSERT_TRUE only returns from this helper, so on an empty location the field checks are
    // skipped but the calling test goes on.
    static void expectLocation(const std::optional<yarlo::RelativeLocation>& location, float x, float y, float z,
                               float psi) {
        ASSERT_TRUE(location.has_value());
        EXPECT_FLOAT_EQ(location->x, x);
        EXPECT_FLOAT_EQ(location->y, y);
        EXPECT_FLOAT_EQ(location->z, z);
        EXPECT_FLOAT_EQ(location->psi, psi);
    }
    // Built for each test: its constructor resets the simulator and loads the plug-in, and its
    // destructor fails the test if thread faults were counted.
    quorin::test::SimulatorWithPlugin sim;
};

// With no table file, LF1 comes from the datarefs, no other door exists and no control is set up.
TEST_P(AircraftDoorTableTest, NoTableFallsBackToTheDoorDatarefs) {
    quorin::test::LogCapture log;
    const auto aircraft = make();
    expectLocation(aircraft->getDoorPosition(DoorPosition::LF1), -1.5f, 0.5f, -9.0f, 5.0f);
    EXPECT_FALSE(aircraft->hasDoor(DoorPosition::LF2));
    EXPECT_EQ(aircraft->getDoorControl(DoorPosition::LF1), nullptr);
    EXPECT_FALSE(aircraft->canDoorBeControlled(DoorPosition::LF1));
    EXPECT_NE(log.text().find("No door location entry for 'plane.acf' - using datarefs instead"), std::string::npos);
}

TEST_P(AircraftDoorTableTest, OnlyAnExactlyMatchingEntryIsUsed) {
    // Each identity differs from kEntry in exactly one way: description, author case, name without
    // ".acf", or a missing description.
    const std::string identities[] = {
        R"(name="plane.acf" author="Maker" description="Jets")",
        R"(name="plane.acf" author="maker" description="Jet")",
        R"(name="plane" author="Maker" description="Jet")",
        R"(name="plane.acf" author="Maker")",
    };
    // None of these match, so the dataref location stays in use; only the exact entry written
    // after the loop gives (1, 2, 3, 90).
    for (const auto& identity : identities) {
        table(acf(identity, R"(<door position="LF1" x="1" y="2" z="3" psi="90"/>)"));
        expectLocation(make()->getDoorPosition(DoorPosition::LF1), -1.5f, 0.5f, -9.0f, 5.0f);
    }
    table(acf(kEntry, R"(<door position="LF1" x="1" y="2" z="3" psi="90"/>)"));
    expectLocation(make()->getDoorPosition(DoorPosition::LF1), 1, 2, 3, 90);
}

TEST_P(AircraftDoorTableTest, DoorElementsGiveLocationsByPosition) {
    // The first <acf> has a different name and is skipped, and the second matching <acf> is never
    // read. Inside the used entry, "lf2" is accepted in lower case, missing attributes read as 0,
    // and "XX9" goes under DoorPosition::unknown.
    table(acf(R"(name="other.acf" author="Maker" description="Jet")", R"(<door position="LF2" x="9"/>)") +
          acf(kEntry,
              R"(<door x="1" y="2" z="3"/>
                 <door position="lf2" x="4" z="-2.5" psi="180"/>
                 <door position="RB2" x="5"/>
                 <door position="XX9" x="6"/>
                 <door position="LB1" x="0" y="0" z="0" psi="0"/>
                 <door position="LF1" x="7" y="8" z="9"/>)") +
          acf(kEntry, R"(<door position="LF3" x="1"/>)"));
    const auto aircraft = make();
    expectLocation(aircraft->getDoorPosition(DoorPosition::LF1), 7, 8, 9, 0);   // the last element wins
    expectLocation(aircraft->getDoorPosition(DoorPosition::LF2), 4, 0, -2.5f, 180);
    expectLocation(aircraft->getDoorPosition(DoorPosition::RB2), 5, 0, 0, 0);
    EXPECT_FALSE(aircraft->hasDoor(DoorPosition::LF3));    // later entries are not read
    EXPECT_FALSE(aircraft->hasDoor(DoorPosition::LB1));    // all zero counts as no door
    const auto locations = aircraft->getDoorLocations();
    // The five include LB1, which stays in the map even though hasDoor treats its all-zero
    // location as no door.
    EXPECT_EQ(locations.size(), 5u);
    ASSERT_EQ(locations.count(DoorPosition::unknown), 1u);
    EXPECT_FLOAT_EQ(locations.at(DoorPosition::unknown).x, 6.0f);
    EXPECT_EQ(static_cast<int>(DoorPosition::unknown), 14);
}

// A control needs opendref, openvalue, opendelay, closedref, closevalue and closedelay. type may
// be left out.
TEST_P(AircraftDoorTableTest, ControlsNeedAllSixAttributes) {
    table(acf(kEntry,
              R"(<door position="LF1" x="1" opendref="door/lf1[2]" openvalue="1.9" opendelay="3" closedref="door/lf1[2]" closevalue="0" closedelay="7" type="0"/>
                 <door position="LF1" x="2" opendref="other" openvalue="5" opendelay="1" closedref="other" closevalue="6" closedelay="1"/>
                 <door position="LF2" x="3" opendref="none" openvalue="1" opendelay="-1" closedref="none" closevalue="0" closedelay="-1" type="2"/>
                 <door position="LF3" x="4" opendref="door/lf3" openvalue="1" opendelay="4" closedref="door/lf3" closevalue="0"/>)"));
    quorin::test::LogCapture log;
    const auto aircraft = make();

    // LF1 is listed twice: the location comes from the later element (x=2), but the control comes
    // from the earlier one.
    expectLocation(aircraft->getDoorPosition(DoorPosition::LF1), 2, 0, 0, 0);
    const yarlo::DoorControl* lf1 = aircraft->getDoorControl(DoorPosition::LF1);
    ASSERT_NE(lf1, nullptr);
    EXPECT_EQ(lf1->openDataRef, "door/lf1[2]");   // the first complete element wins
    // 1.9 is stored as 1.0.
    EXPECT_FLOAT_EQ(lf1->openValue, 1.0f);        // integer part
    EXPECT_EQ(lf1->openDelay, 3);
    EXPECT_FLOAT_EQ(lf1->closeValue, 0.0f);
    EXPECT_EQ(lf1->closeDelay, 7);
    EXPECT_EQ(lf1->type, 0);
    EXPECT_EQ(lf1->state, 0);
    EXPECT_TRUE(aircraft->canDoorBeControlled(DoorPosition::LF1));

    // "none" takes the delays of the door before it.
    const yarlo::DoorControl* lf2 = aircraft->getDoorControl(DoorPosition::LF2);
    // These are LF1's delays of 3 and 7, not LF2's own -1 values.
    EXPECT_EQ(lf2->openDelay, 3);
    EXPECT_EQ(lf2->closeDelay, 7);
    EXPECT_EQ(lf2->type, 2);
    EXPECT_TRUE(aircraft->canDoorBeControlled(DoorPosition::LF2));

    // Five attributes: a location without a control, which also stops the delay fill-in (logged).
    EXPECT_TRUE(aircraft->hasDoor(DoorPosition::LF3));
    EXPECT_FALSE(aircraft->canDoorBeControlled(DoorPosition::LF3));
    // LF3 lacks closedelay. It keeps a location, gets no control and the exception is logged; the
    // message ends with a space before the line feed.
    EXPECT_NE(log.text().find("Exception loading door data for 'plane.acf' \n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Found plane.acf"), std::string::npos);
}

// canDoorBeControlled needs a location that is not all zero, both datarefs non-empty and no
// negative delay. A delay of zero passes.
TEST_P(AircraftDoorTableTest, ControlQueries) {
    table(acf(kEntry,
              R"(<door position="LF1" x="1" opendref="a" openvalue="1" opendelay="2" closedref="a" closevalue="0" closedelay="2"/>
                 <door position="LF2" x="1" opendref="a" openvalue="1" opendelay="-1" closedref="a" closevalue="0" closedelay="2"/>
                 <door position="LF3" x="1" opendref="a" openvalue="1" opendelay="2" closedref="" closevalue="0" closedelay="2"/>
                 <door position="RF1" x="0" opendref="a" openvalue="1" opendelay="2" closedref="a" closevalue="0" closedelay="2"/>
                 <door position="RF2" x="0" y="0" z="0" psi="90" opendref="a" openvalue="1" opendelay="0" closedref="a" closevalue="0" closedelay="0"/>)"));
    const auto aircraft = make();
    EXPECT_TRUE(aircraft->canDoorBeControlled(DoorPosition::LF1));
    EXPECT_FALSE(aircraft->canDoorBeControlled(DoorPosition::LF2));   // negative delay
    EXPECT_FALSE(aircraft->canDoorBeControlled(DoorPosition::LF3));   // empty dataref
    EXPECT_FALSE(aircraft->canDoorBeControlled(DoorPosition::RF1));   // no location
    EXPECT_FALSE(aircraft->canDoorBeControlled(DoorPosition::RB1));   // nothing at all
    // RF2 is at the origin, but psi 90 keeps it from counting as "all zero", so it has a location.
    EXPECT_TRUE(aircraft->canDoorBeControlled(DoorPosition::RF2));    // at the origin, turned, no delays

    // Asking for a position without a control inserts a default one.
    yarlo::DoorControl* inserted = aircraft->getDoorControl(DoorPosition::RB1);
    ASSERT_NE(inserted, nullptr);
    // The inserted default has openDelay -1 and no dataref, so it would fail canDoorBeControlled.
    EXPECT_EQ(inserted->openDelay, -1);
    EXPECT_TRUE(inserted->openDataRef.empty());
    // Repeated calls return the same stored control and insert nothing more.
    EXPECT_EQ(inserted, aircraft->getDoorControl(DoorPosition::RB1));

    aircraft->getDoorControl(DoorPosition::LF1)->state = yarlo::DoorControl::opening;
    aircraft->getDoorControl(DoorPosition::LF2)->state = yarlo::DoorControl::closing;
    aircraft->getDoorControl(DoorPosition::LF3)->state = yarlo::DoorControl::open;
    // opening and closing count as moving, and open does not.
    EXPECT_TRUE(aircraft->isDoorMoving(DoorPosition::LF1));
    EXPECT_TRUE(aircraft->isDoorMoving(DoorPosition::LF2));
    EXPECT_FALSE(aircraft->isDoorMoving(DoorPosition::LF3));
    // Every control's state goes back to 0, including LF3's, which was open.
    aircraft->resetDoorControls();
    EXPECT_FALSE(aircraft->isDoorMoving(DoorPosition::LF1));
    EXPECT_EQ(aircraft->getDoorControl(DoorPosition::LF3)->state, 0);
}

// Resetting LF1 brings back the dataref location. Resetting any other position stores an all-zero
// location: it counts in getDoorLocations but not in hasDoor.
TEST_P(AircraftDoorTableTest, ResettingALocation) {
    table(acf(kEntry, R"(<door position="LF1" x="1"/><door position="LF2" x="2"/>)"));
    const auto aircraft = make();
    aircraft->resetDoorLocation(DoorPosition::LF1);
    expectLocation(aircraft->getDoorPosition(DoorPosition::LF1), -1.5f, 0.5f, -9.0f, 5.0f);
    aircraft->resetDoorLocation(DoorPosition::LF2);
    EXPECT_FALSE(aircraft->hasDoor(DoorPosition::LF2));
    aircraft->resetDoorLocation(DoorPosition::RU1);
    EXPECT_EQ(aircraft->getDoorLocations().count(DoorPosition::RU1), 1u);
    EXPECT_FALSE(aircraft->hasDoor(DoorPosition::RU1));
}

// The main table's entry has id "jet", while jet.xml in the plug-in's aircraft folder holds an
// entry with id "JET". The location from jet.xml is the one used.
TEST_P(AircraftDoorTableTest, EntriesFromTheFolderOfExtraFiles) {
    table(acf(R"(id="jet" )" + std::string(kEntry), R"(<door position="LF1" x="1"/>)"));
    quorin::test::writeFile(sim.pluginRoot() / "aircraft" / "jet.xml",
                            acf(R"(id="JET" )" + std::string(kEntry), R"(<door position="LF1" x="42" y="1"/>)"));
    quorin::test::writeFile(sim.pluginRoot() / "aircraft" / "other.xml",
                            acf(R"(name="b.acf" author="Maker" description="Jet")", R"(<door position="LF1" x="3"/>)"));
    expectLocation(make()->getDoorPosition(DoorPosition::LF1), 42, 1, 0, 0);
    // other.xml supplies an entry for b.acf that the main table does not have.
    expectLocation(make("b.acf")->getDoorPosition(DoorPosition::LF1), 3, 0, 0, 0);
}

// The LF1 z of the b738.acf entry serves as a reference for every aircraft. The door without a
// position and the LF2 door do not affect it.
TEST_P(AircraftDoorTableTest, ReferenceCoordinateOfTheBoeing) {
    const std::string boeing = R"(name="b738.acf" author="Pell Marrow" description="Boeing 737-800")";
    table(acf(boeing, R"(<door x="1" z="-100"/><door position="LF1" z="-12.25"/><door position="LF2" z="3"/>)"));
    quorin::test::LogCapture log;
    const auto aircraft = make();   // any aircraft reads it
    EXPECT_FLOAT_EQ(aircraft->getReferenceLF1_z_coord(), -12.25f);
    // Emptying the table does not change a reference that was already found.
    table("");
    EXPECT_FLOAT_EQ(aircraft->getReferenceLF1_z_coord(), -12.25f);   // kept
    EXPECT_NE(log.text().find("b738 coord check done"), std::string::npos);

    // This aircraft is built after the table was emptied, so it reports 0. It reads the table
    // again on each call until it finds the entry, which then gives -8.
    const auto without = make();
    EXPECT_FLOAT_EQ(without->getReferenceLF1_z_coord(), 0.0f);
    table(acf(boeing, R"(<door position="LF1" z="-8"/>)"));
    EXPECT_FLOAT_EQ(without->getReferenceLF1_z_coord(), -8.0f);   // read again while not found
}

// LF2 is removed only when AirbusFBW/A321ExitConfig exists with value 1. With value 0, or with no
// dataref, both doors stay.
TEST_P(AircraftDoorTableTest, TolissA321ExitConfiguration) {
    sim.setIdentity("Soaring Wren", "A321");
    table(acf(R"(name="a321.acf" author="Soaring Wren" description="A321")",
              R"(<door position="LF1" x="1"/><door position="LF2" x="2"/>)"));
    struct Case {
        bool registered;
        int exitConfig;
        bool lf2;
    };
    // Each case removes the dataref first, so whether it exists comes only from that case.
    for (const Case c : {Case{true, 1, false}, Case{true, 0, true}, Case{false, 0, true}}) {
        simctl::removeDataref("AirbusFBW/A321ExitConfig");
        if (c.registered)
            simctl::defineDataref({"AirbusFBW/A321ExitConfig", xplmType_Int, true, 0, double(c.exitConfig)});
        const auto aircraft = make("a321.acf");
        EXPECT_EQ(aircraft->hasDoor(DoorPosition::LF2), c.lf2);
        EXPECT_TRUE(aircraft->hasDoor(DoorPosition::LF1));
    }

    // Until the aircraft registers its dataref, every door query tries again.
    quorin::test::LogCapture log;
    const auto aircraft = make("a321.acf");
    aircraft->hasDoor(DoorPosition::LF1);
    aircraft->getDoorLocations();
    std::string text = log.text();
    std::size_t detections = 0;
    for (auto at = text.find("Toliss A321 detected"); at != std::string::npos; at = text.find("Toliss A321 detected", at + 1))
        ++detections;
    // Construction, hasDoor and getDoorLocations each detect again while the dataref is absent, so
    // there are at least three detections.
    EXPECT_GE(detections, 3u);
    simctl::defineDataref({"AirbusFBW/A321ExitConfig", xplmType_Int, true, 0, 1.0});
    EXPECT_FALSE(aircraft->hasDoor(DoorPosition::LF2));
    aircraft->resetDoorLocation(DoorPosition::LF2);
    // After a reset, LF2 is back as an all-zero entry, because the exit setting is applied only
    // once.
    EXPECT_EQ(aircraft->getDoorLocations().count(DoorPosition::LF2), 1u);   // decided once: not removed again
}

// Each TEST_P runs once per locale in kLocales, with test names taken from LocaleName.
INSTANTIATE_TEST_SUITE_P(Locales, AircraftDoorTableTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

}  // namespace
