/*
 * Checks how a startup location is read from airport data rows. A 1300 or legacy 15 row sets
 * place, heading, type, aircraft types and name. A later 1301 row passed to parseMeta adds width,
 * operation and airlines. The tests also cover the text description, the aircraft type and heading
 * queries, and the weak link to the owning airport.
 */
#include "framework/airport/Airport.h"
#include "framework/airport/StartupLocationModel.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace yarlo;
using Types = std::vector<StartupLocAirpType>;

TEST(StartupLocationModel, StartupRowsWithTheirSpacingAndTypes) {
    const quorin::test::LogCapture log;
    struct Case {
        std::string row;
        StartupLocType type;
        Types airplaneTypes;
        std::string name;
    };
    // Fields split on runs of spaces and tabs, and the name is every field after the aircraft
    // types rejoined with single spaces: "A\t 12" becomes "A 12". Tie-down is accepted in three
    // spellings. Unknown aircraft types such as boats are dropped with a warning, and the others
    // are kept.
    for (const Case& c : {
             Case{"1300 47.5 -122.3 90.5 gate heavy|jets A 12", StartupLocType::gate, {StartupLocAirpType::heavy, StartupLocAirpType::jets}, "A 12"},
             Case{"1300  47.5\t-122.3   90.5 gate   heavy|jets  A\t 12", StartupLocType::gate, {StartupLocAirpType::heavy, StartupLocAirpType::jets}, "A 12"},
             Case{"1300 47.5 -122.3 90.5 Tie-Down props GA 1", StartupLocType::tie_down, {StartupLocAirpType::props}, "GA 1"},
             Case{"1300 47.5 -122.3 90.5 TIE-DOWN props GA 1", StartupLocType::tie_down, {StartupLocAirpType::props}, "GA 1"},
             Case{"1300 47.5 -122.3 90.5 tie_down all Ramp {x}", StartupLocType::tie_down, {StartupLocAirpType::all}, "Ramp {x}"},
             Case{"1300 47.5 -122.3 90.5 hangar jets|boats|props H", StartupLocType::hangar, {StartupLocAirpType::jets, StartupLocAirpType::props}, "H"},
         }) {
        SCOPED_TRACE(c.row);
        StartupLocationModel model;
        model.init(c.row);
        EXPECT_TRUE(model.isValid());
        EXPECT_EQ(model.getType(), c.type);
        EXPECT_EQ(model.getAirplaneTypes(), c.airplaneTypes);
        EXPECT_EQ(model.getName(), c.name);
        // The location holds longitude, latitude and heading as x, y and z, reversing the row's
        // latitude-first order.
        EXPECT_EQ(model.getLocation(), glm::dvec3(-122.3, 47.5, 90.5));
        EXPECT_FALSE(model.isLegacyLocation());
        EXPECT_FALSE(model.isMetaValid());
    }
    EXPECT_TRUE(log.contains("[StartupLocationModel:info] WARN: StartupLocationModel: unknown airplane type found: boats"));
}

TEST(StartupLocationModel, RejectedStartupRows) {
    const quorin::test::LogCapture log;
    StartupLocationModel capitalised;
    capitalised.init("1300 47.5 -122.3 90.5 Gate jets G1");
    EXPECT_FALSE(capitalised.isValid());
    EXPECT_EQ(capitalised.getHeading(), 90.5);   // read before the type was refused
    EXPECT_TRUE(log.contains("WARN: StartupLocationModel: unknown location type found: Gate"));

    StartupLocationModel shortRow;
    // A row with no name is refused before any field is stored, so the heading stays 0.
    shortRow.init("1300 47.5 -122.3 90.5 gate jets");
    EXPECT_FALSE(shortRow.isValid());
    EXPECT_EQ(shortRow.getHeading(), 0.0);

    StartupLocationModel badNumber;
    // An unparsable longitude throws out of init after the latitude has been stored, and the model
    // stays invalid.
    EXPECT_THROW(badNumber.init("1300 47.5 west 90.5 gate jets G1"), std::invalid_argument);
    EXPECT_FALSE(badNumber.isValid());
    EXPECT_EQ(badNumber.getLocation().y, 47.5);
}

TEST(StartupLocationModel, LegacyRowsDropTheirCodeWord) {
    // Legacy rows carry only latitude, longitude, heading and name. The model fills in misc, all
    // aircraft types, width f and no operation.
    for (const std::string row : {"15 47.5 -122.3 180 Ramp Start", "15  47.5 -122.3 180   Ramp  Start"}) {
        SCOPED_TRACE(row);
        StartupLocationModel model;
        model.init(row);
        EXPECT_TRUE(model.isValid());
        EXPECT_TRUE(model.isLegacyLocation());
        EXPECT_EQ(model.getType(), StartupLocType::misc);
        EXPECT_EQ(model.getAirplaneTypes(), Types{StartupLocAirpType::all});
        EXPECT_EQ(model.getWidthCode(), AircraftWidthCode::f);
        EXPECT_EQ(model.getOperationType(), StartupLocOpType::none);
        EXPECT_FALSE(model.isMetaValid());
        EXPECT_EQ(model.getName(), "Ramp Start");
        EXPECT_EQ(model.getLocation(), glm::dvec3(-122.3, 47.5, 180.0));
    }
    StartupLocationModel shortRow;
    shortRow.init("15 47.5 -122.3 180");
    EXPECT_FALSE(shortRow.isValid());
}

TEST(StartupLocationModel, MetadataRows) {
    const quorin::test::LogCapture log;
    struct Case {
        std::string row;
        AircraftWidthCode width;
        StartupLocOpType operation;
        bool metaValid;
        std::string airlines;
    };
    // Width letters match in either case, so E gives e. Unknown codes fall back to f and none, and
    // such a row leaves the metadata invalid. The literal width invalid still counts as valid
    // metadata, and only the field after the operation is kept as airlines, so X Y gives X.
    for (const Case& c : {Case{"1301 E airline AAL,UAL,DAL", AircraftWidthCode::e, StartupLocOpType::airline, true, "AAL,UAL,DAL"},
                          Case{"1301 c cargo", AircraftWidthCode::c, StartupLocOpType::cargo, true, ""},
                          Case{"1301 g Airline", AircraftWidthCode::f, StartupLocOpType::none, false, ""},
                          Case{"1301 invalid general_aviation X Y", AircraftWidthCode::invalid, StartupLocOpType::general_aviation, true, "X"}}) {
        SCOPED_TRACE(c.row);
        StartupLocationModel model;
        model.init("1300 47.5 -122.3 90 gate jets G1");
        model.parseMeta(c.row);
        EXPECT_TRUE(model.isValid());
        EXPECT_EQ(model.getWidthCode(), c.width);
        EXPECT_EQ(model.getOperationType(), c.operation);
        EXPECT_EQ(model.isMetaValid(), c.metaValid);
        EXPECT_EQ(model.getAirlineCode(), c.airlines);
    }
    EXPECT_TRUE(log.contains("WARN: StartupLocationModel: unknown width code found: g, defaulting to f"));
    EXPECT_TRUE(log.contains("WARN: StartupLocationModel: unknown operation type code found: Airline, defaulting to none"));

    StartupLocationModel untouched;
    untouched.init("1300 47.5 -122.3 90 gate jets G1");
    // A 1301 row missing its operation, and a 1302 row, both leave the metadata as init set it.
    untouched.parseMeta("1301 E");
    untouched.parseMeta("1302 E airline");
    EXPECT_FALSE(untouched.isMetaValid());
    EXPECT_EQ(untouched.getWidthCode(), AircraftWidthCode::invalid);
}

TEST(StartupLocationModel, DescriptionAndQueries) {
    StartupLocationModel model;
    model.init("1300 47.5 -122.3 90 gate heavy|jets A 12");
    // Before any metadata, width and operation print as invalid and airlines as empty; aircraft
    // types are joined with |.
    EXPECT_EQ(static_cast<std::string>(model), "StartupLocationModel(A 12, gate, 47.5, -122.3, 90, heavy|jets, invalid, invalid, )");
    model.parseMeta("1301 e airline AAL");
    EXPECT_EQ(static_cast<std::string>(model), "StartupLocationModel(A 12, gate, 47.5, -122.3, 90, heavy|jets, e, airline, AAL)");

    // A query matches when any requested type is in the location's list. A requested all matches
    // only a location listing all, and an empty request matches nothing.
    EXPECT_TRUE(model.isAnyOfAircraftTypesAllowed({StartupLocAirpType::jets}));
    EXPECT_FALSE(model.isAnyOfAircraftTypesAllowed({StartupLocAirpType::props, StartupLocAirpType::all}));
    EXPECT_FALSE(model.isAnyOfAircraftTypesAllowed({}));
    StartupLocationModel legacy;
    legacy.init("15 1 2 3 L");
    EXPECT_FALSE(legacy.isAnyOfAircraftTypesAllowed({StartupLocAirpType::jets}));
    EXPECT_TRUE(legacy.isAnyOfAircraftTypesAllowed({StartupLocAirpType::all}));

    // Heading 90 points along +x and heading 0 along -z, with no height component.
    const glm::dvec3 east = model.getHeadingVector();
    EXPECT_NEAR(east.x, 1.0, 1e-12);
    EXPECT_NEAR(east.y, 0.0, 1e-12);
    EXPECT_NEAR(east.z, 0.0, 1e-12);
    StartupLocationModel north;
    north.init("1300 0 0 0 gate jets N");
    EXPECT_NEAR(north.getHeadingVector().z, -1.0, 1e-12);
}

// The model holds only a weak reference, which copies share and which expires once the last shared
// owner releases the airport.
TEST(StartupLocationModel, KeepsOnlyAWeakLinkToItsAirport) {
    auto airport = std::make_shared<Airport>();
    StartupLocationModel model(airport);
    EXPECT_EQ(model.getAirport().lock(), airport);
    const StartupLocationModel copy = model;
    EXPECT_EQ(copy.getAirport().lock(), airport);
    airport.reset();
    EXPECT_TRUE(model.getAirport().expired());
}
