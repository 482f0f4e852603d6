// Reading apt.dat files: small fixtures for each rule, and the real files.
#include "framework/airport/AptFileReader.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportTestSupport.h"
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>

using namespace yarlo;
using quorin::test::LogCapture;

namespace {

// A land runway row with the ends 13 and 31. Tests that check the position taken from the first
// runway expect the first end's coordinates, 41.52334596 and 2.10072339.
const std::string kRunway13 =
    "100 30.00 1 0 0.25 0 0 0 13  41.52334596  002.10072339 0 0 2 0 0 0 31  41.51765682  002.11073667 147 0 2 0 0 0\n";

// Every case runs in the "C" locale and in one with a decimal comma.
class AptFileReaderTest : public quorin::test::LocaleTest {
protected:
    // Each call overwrites the same apt.dat in the temporary directory and reads it with the wux
    // path "pack/wux.xml".
    AptFileReader::Result read(const std::string& content) {
        const auto file = dir / "apt.dat";
        quorin::test::writeText(file, content);
        return AptFileReader::read(file, false, "pack/wux.xml", stop);
    }

    quorin::test::TempDir dir{"quorin-apt"};
    // A test can set this flag before calling read, to make the reading stop.
    std::atomic<bool> stop{false};
};

class AptFileReaderRealData : public quorin::test::LocaleTest {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Locales, AptFileReaderTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());
INSTANTIATE_TEST_SUITE_P(Locales, AptFileReaderRealData, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

// The name "Some  Field\tName" comes back as "Some Field Name", so runs of blanks and tabs
// collapse to one space. The elevation is 1234 × 0.3048 = 376.1232.
TEST_P(AptFileReaderTest, HeaderRowMakesTheAirport) {
    const auto result = read("I\n1100 Version\n\n1 1234 0 0 ABCD Some  Field\tName\n" + kRunway13 + "99\n");
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(result.airports.size(), 1u);
    const Airport& airport = *result.airports.at("ABCD");
    EXPECT_DOUBLE_EQ(airport.getElevation(), 376.1232);
    EXPECT_EQ(airport.getName(), "Some Field Name");
    EXPECT_EQ(airport.getWuxPath(), "pack/wux.xml");
    EXPECT_FALSE(airport.isWuxSupported());
}

// The header with no name starts no airport. Its runway, taxi rows and start-up location belong to
// no airport and are lost. EFGH gets only its own runway.
TEST_P(AptFileReaderTest, ShortHeaderStartsNoAirport) {
    const auto result = read("1 1234 0 0 ABCD\n" + kRunway13 +
                             "1200\n1201 1 1 init 1\n1201 1 1 init 2\n1202 1 2 twoway taxiway_C A\n1204 ils 13\n"
                             "1300 1 1 0 gate jets G\n1 10 0 0 EFGH Next\n" + kRunway13);
    ASSERT_EQ(result.airports.size(), 1u);
    const Airport& next = *result.airports.at("EFGH");
    EXPECT_EQ(next.getRunways().size(), 1u);
    EXPECT_FALSE(next.getTaxiNetwork());
    EXPECT_TRUE(next.getStartupLocations().empty());
}

// The seaplane header (row 16) repeats AAAA and loses to the first AAAA. Heliport row 17 makes
// BBBB. CCCC ends at the end of the file, with no row 99 and no final line feed.
TEST_P(AptFileReaderTest, FirstAirportOfACodeWinsAndAirportsEndWithoutRow99) {
    const auto result = read("1 10 0 0 AAAA First\n" + kRunway13 + "16 20 0 0 AAAA Second\n17 30 0 0 BBBB Heli\n"
                             "1 40 0 0 CCCC Third");
    ASSERT_EQ(result.airports.size(), 3u);
    EXPECT_EQ(result.airports.at("AAAA")->getName(), "First");
    EXPECT_EQ(result.airports.at("BBBB")->getName(), "Heli");
    EXPECT_EQ(result.airports.at("CCCC")->getName(), "Third");
}

TEST_P(AptFileReaderTest, MetadataRows) {
    const LogCapture log;
    // The icao_code row replaces the header's TEMP as the map key. The city row has no value and
    // does not stop the reading. Because datum_lat and datum_lon are set, the runway fallback is
    // not used.
    const auto result = read("1 10 0 0 TEMP Renamed\n1302 iata_code QSA\n1302 icao_code LELL\n1302 datum_lat 41.5\n"
                             "1302 datum_lon 2.1\n1302 city\n1302 country Spain\n" + kRunway13);
    ASSERT_EQ(result.airports.size(), 1u);
    const Airport& airport = *result.airports.at("LELL");
    EXPECT_EQ(airport.getICAO(), "LELL");
    EXPECT_EQ(airport.getIATA(), "QSA");
    EXPECT_EQ(airport.getLatitude(), 41.5);
    EXPECT_EQ(airport.getLongitude(), 2.1);
    EXPECT_TRUE(log.contains("[airportdb:debug] Found & processing airport[LELL] from apt.dat"));
    EXPECT_FALSE(log.contains("Using data from land runway"));
}

TEST_P(AptFileReaderTest, FirstRunwayGivesThePositionWithoutDatum) {
    const LogCapture log;
    // LAND takes its position from the first of its two runways, and the fallback is logged once.
    // SEAP takes its position from the water runway row 101 at (10, 20). EQTR has datum_lat 0 but
    // a non-zero datum_lon, so the datum stays.
    const auto result = read("1 10 0 0 LAND Land\n" + kRunway13 + kRunway13 + "16 0 0 0 SEAP Sea\n"
                             "101 30 0 08 10.0 20.0 26 10.0 20.1\n"
                             "1 10 0 0 EQTR Equator\n1302 datum_lat 0\n1302 datum_lon 10.5\n" + kRunway13);
    const Airport& land = *result.airports.at("LAND");
    EXPECT_EQ(land.getLatitude(), 41.52334596);
    EXPECT_EQ(land.getLongitude(), 2.10072339);
    EXPECT_EQ(land.getRunways().size(), 2u);
    const Airport& sea = *result.airports.at("SEAP");
    EXPECT_EQ(sea.getLatitude(), 10.0);
    EXPECT_EQ(sea.getLongitude(), 20.0);
    EXPECT_EQ(log.count("Using data from land runway as airport[LAND] location"), 1u);
    EXPECT_EQ(log.count("Using data from water runway as airport[SEAP] location"), 1u);
    // On the equator only one of the two is 0: the datum stands.
    const Airport& equator = *result.airports.at("EQTR");
    EXPECT_EQ(equator.getLatitude(), 0.0);
    EXPECT_EQ(equator.getLongitude(), 10.5);
    EXPECT_FALSE(log.contains("airport[EQTR] location"));
}

TEST_P(AptFileReaderTest, StartupLocationsAndTheirMetadata) {
    const LogCapture log;
    // The first 1301 comes before any airport, and "1301 E none" follows G3, which already took D.
    // Both are logged with the same message. G2 gets no metadata row and stays meta-invalid.
    // "Hangar" with a capital letter is rejected and logged, which leaves five locations.
    const auto result = read("1301 A none\n1 10 0 0 GATE Gates\n"
                             "1300 1 1 10 gate jets G1\n1301 C airline ABC\n"
                             "1300 1 1 20 gate jets G2\n"
                             "1300 1 1 30 gate jets G3\n1301 D cargo\n1301 E none\n"
                             "15 1 1 40 Legacy Ramp\n"
                             "1300 1 1 50 Hangar jets Bad\n"
                             "1300 1 1 60 hangar props Last\n99\n");
    const auto& locations = result.airports.at("GATE")->getStartupLocations();
    ASSERT_EQ(locations.size(), 5u);
    EXPECT_EQ(locations[0]->getName(), "G1");
    EXPECT_EQ(locations[0]->getWidthCode(), AircraftWidthCode::c);
    EXPECT_EQ(locations[0]->getAirlineCode(), "ABC");
    EXPECT_EQ(locations[1]->getName(), "G2");
    EXPECT_FALSE(locations[1]->isMetaValid());
    EXPECT_EQ(locations[2]->getWidthCode(), AircraftWidthCode::d);
    EXPECT_EQ(locations[3]->getName(), "Legacy Ramp");
    EXPECT_TRUE(locations[3]->isLegacyLocation());
    EXPECT_EQ(locations[4]->getName(), "Last");
    for (const auto& location : locations)
        EXPECT_FALSE(location->getAirport().expired());
    EXPECT_EQ(log.count("Found startup location meta line but no airport is currently processed. Line: 1301 "), 2u);
    EXPECT_TRUE(log.contains("Line: 1301 E none"));
    EXPECT_TRUE(log.contains("[airportdb:warn] Invalid startup location, airport: Gates -> StartupLocationModel(, invalid, 1, 1, 50"));
}

TEST_P(AptFileReaderTest, TowerBeaconAndWindsocks) {
    // The first row 14 is too short and the second one counts. Its height gives 15.24 = 50 ×
    // 0.3048, so the .5 is not used. For the beacon, the later full row 18 wins. Short rows 18 and
    // 19 are skipped, which leaves two windsocks.
    const auto result = read("1 10 0 0 TOWR Tower\n14 51.7 -0.15\n14 51.79895459 -000.15434952 50.5 0 Tower\n"
                             "18 1 2 1 BCN\n18 3 4 2 BCN\n18 9\n19 5 6 1 WS\n19 7 8 0 WS\n19 9\n");
    const Airport& airport = *result.airports.at("TOWR");
    EXPECT_EQ(airport.getViewpoint().getLatitude(), 51.79895459);
    EXPECT_EQ(airport.getViewpoint().getLongitude(), -0.15434952);
    EXPECT_DOUBLE_EQ(airport.getViewpoint().getElevation(), 15.24);
    EXPECT_EQ(airport.getLightBeacon().getLatitude(), 3.0);
    EXPECT_EQ(airport.getLightBeacon().getLongitude(), 4.0);
    EXPECT_EQ(airport.getLightBeacon().getElevation(), 17.5);
    ASSERT_EQ(airport.getWindsocks().size(), 2u);
    EXPECT_EQ(airport.getWindsocks()[1]->getLatitude(), 7.0);
    EXPECT_EQ(airport.getWindsocks()[1]->getElevation(), 1.8);
}

TEST_P(AptFileReaderTest, TaxiRoutingRows) {
    // The 1201 row before 1200 adds no node. The edge from 1 to the missing node 7 is refused, and
    // the arrival zone after it goes with the refused edge rather than the departure edge. Row
    // 1206 adds no edge.
    const auto result = read("1 10 0 0 TAXI Taxi\n1201 1 1 init 5 A\n1200\n1201 1 1 init 1\n1201 2 2 junc 2\n"
                             "1202 1 2 twoway taxiway_D A\n1204 departure 13\n1202 1 7 twoway taxiway_D Lost\n"
                             "1204 arrival 13\n1202 2 1 oneway taxiway_B B\n1204 ils 31\n1206 1 2 twoway\n99\n");
    const auto network = result.airports.at("TAXI")->getTaxiNetwork();
    ASSERT_TRUE(network);
    EXPECT_FALSE(network->getAirport().expired());
    EXPECT_EQ(network->getNodeCount(), 2u);
    ASSERT_EQ(network->getEdgeCount(), 2u);
    EXPECT_EQ(network->getEdges()[0]->getActiveZones().size(), 1u);   // the refused edge took the arrival zone
    EXPECT_EQ(network->getEdges()[1]->getActiveZones()[0].type, TaxiRoutingEdgeActiveZoneType::ils);
}

TEST_P(AptFileReaderTest, SkippedAndFailingLines) {
    const LogCapture log;
    // After the byte-order mark come the header rows and rows 1100, 10, 110 and 1206. These are
    // all skipped. "A stray line" is logged as having no row code and "x" is not. "99 " with a
    // trailing blank still ends the airport.
    const auto result = read("\xEF\xBB\xBFI\n1000 Version\n1 10 0 0 SKIP Skip\n1100 x\n10 x\n110 x\n1206\n"
                             "x\nA stray line\n99 \n");
    ASSERT_EQ(result.airports.size(), 1u);
    EXPECT_TRUE(log.contains("[airportdb:warn] Skipping a line without a row code: A stray line"));
    EXPECT_FALSE(log.contains("line without a row code: x"));

    // A windsock row whose number fails stod is logged and dropped, while "19 1 2" is kept. The
    // header whose elevation fails stoi starts no airport, so FAIL is the only one.
    const auto failing = read("1 10 0 0 FAIL Fail\n19 north 2\n19 1 2\n1 ten 0 0 NOPE Nope\n" + kRunway13 + "99\n");
    ASSERT_EQ(failing.airports.size(), 1u);
    EXPECT_EQ(failing.airports.at("FAIL")->getWindsocks().size(), 1u);
    EXPECT_TRUE(log.contains("[airportdb:warn] Error encountered while parsing line > 19 north 2the error was: stod"));
    EXPECT_TRUE(log.contains("Error encountered while parsing line > 1 ten 0 0 NOPE Nopethe error was: stoi"));
}

TEST_P(AptFileReaderTest, FileWithByteOrderMarkIsReadWhole) {
    // The mark is removed before the first line, so the header still starts an airport.
    const auto result = read("\xEF\xBB\xBF" "1 10 0 0 BOMS Marked\n" + kRunway13);
    ASSERT_EQ(result.airports.size(), 1u);
    EXPECT_EQ(result.airports.at("BOMS")->getRunways().size(), 1u);
}

TEST_P(AptFileReaderTest, StopEndsTheReadingIncomplete) {
    // With the flag set before the call, the file opens but no airport is read and the result is
    // marked incomplete.
    stop = true;
    const auto result = read("1 10 0 0 STOP Stop\n99\n");
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.airports.empty());

    // A file that does not exist reports that it was not opened.
    const auto missing = AptFileReader::read(dir / "none.dat", false, "", stop);
    EXPECT_FALSE(missing.opened);
}

TEST_P(AptFileReaderRealData, MultiAirportFile) {
    std::atomic<bool> stop{false};
    // Passing true here makes LELL report wux support, while the fixture's false call gives false.
    const auto result = AptFileReader::read(quorin::test::realData("apt/multi32-test_apt.dat"), true, "x/wux.xml", stop);
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.airports.size(), 32u);
    for (const char* icao : {"LELL", "5WI4", "TN04", "SNFL", "VTT3", "95F", "CJY9", "KBJC", "EBHN", "0H9", "SNEW",
                             "CO20", "XEP87", "KBIX", "NZCB", "XEG001O", "XEG0025", "YBLT", "Y83", "YLBG", "2IA2",
                             "59II", "YBOO", "NJ04", "SWHE", "NM62", "SPNC", "AGKU", "HI13", "EGUW", "6NY6", "XRP001U"})
        EXPECT_TRUE(result.airports.count(icao)) << icao;

    const Airport& lell = *result.airports.at("LELL");
    EXPECT_EQ(lell.getName(), "Sabadell");
    EXPECT_EQ(lell.getIATA(), "QSA");
    EXPECT_DOUBLE_EQ(lell.getElevation(), 460 * 0.3048);
    EXPECT_DOUBLE_EQ(lell.getLatitude(), 41.520833333);
    EXPECT_DOUBLE_EQ(lell.getLongitude(), 2.105);
    EXPECT_TRUE(lell.isWuxSupported());
    ASSERT_EQ(lell.getRunways().size(), 1u);
    EXPECT_EQ(lell.getRunways()[0]->getCode()[0], "13");
    EXPECT_EQ(lell.getRunways()[0]->getBearings()[1], 310.0);
    EXPECT_DOUBLE_EQ(lell.getViewpoint().getLatitude(), 41.52456924);
    EXPECT_DOUBLE_EQ(lell.getViewpoint().getElevation(), 82 * 0.3048);
    EXPECT_EQ(lell.getWindsocks().size(), 2u);
    const auto& locations = lell.getStartupLocations();
    ASSERT_EQ(locations.size(), 73u);
    EXPECT_EQ(locations[0]->getName(), "320");
    EXPECT_EQ(locations[0]->getWidthCode(), AircraftWidthCode::c);
    EXPECT_EQ(locations[0]->getOperationType(), StartupLocOpType::none);
    // The negative heading is kept as it appears in the file.
    EXPECT_EQ(locations[1]->getHeading(), -258.21);
    for (const auto& location : locations)
        EXPECT_TRUE(location->isMetaValid());
    EXPECT_FALSE(lell.getTaxiNetwork());

    const Airport& kbjc = *result.airports.at("KBJC");
    EXPECT_EQ(kbjc.getName(), "Rocky Mountain Metropolitan Airport");
    EXPECT_EQ(kbjc.getRunways().size(), 3u);
    EXPECT_EQ(kbjc.getWindsocks().size(), 7u);
    EXPECT_NE(kbjc.getLightBeacon().getLatitude(), 0.0);
    EXPECT_EQ(kbjc.getStartupLocations().size(), 37u);
    ASSERT_TRUE(kbjc.getTaxiNetwork());
    EXPECT_EQ(kbjc.getTaxiNetwork()->getNodeCount(), 170u);
    EXPECT_EQ(kbjc.getTaxiNetwork()->getEdgeCount(), 213u);
    // The node name includes its id, as in "0 _stop".
    EXPECT_EQ(kbjc.getTaxiNetwork()->getNodes().at(0)->getName(), "0 _stop");

    EXPECT_EQ(result.airports.at("YBLT")->getTaxiNetwork()->getEdgeCount(), 82u);
    EXPECT_EQ(result.airports.at("KBIX")->getTaxiNetwork()->getNodeCount(), 65u);
    const auto ebhn = result.airports.at("EBHN")->getTaxiNetwork();
    EXPECT_EQ(ebhn->getNodeCount(), 2u);
    ASSERT_EQ(ebhn->getEdgeCount(), 1u);
    EXPECT_EQ(ebhn->getEdges()[0]->getActiveZones().size(), 3u);

    const Airport& eguw = *result.airports.at("EGUW");
    EXPECT_EQ(eguw.getStartupLocations().size(), 22u);
    // Of EGUW's 22 start-up locations, 15 come from legacy rows.
    EXPECT_EQ(std::count_if(eguw.getStartupLocations().begin(), eguw.getStartupLocations().end(),
                            [](const auto& l) { return l->isLegacyLocation(); }),
              15);
    EXPECT_EQ(result.airports.at("CJY9")->getRunways()[0]->getType(), RunwayType::water);
    EXPECT_EQ(result.airports.at("TN04")->getName(), "[H] Bristol Regional Medical Center");
}

TEST_P(AptFileReaderRealData, SmallAirportWithoutTaxiNetwork) {
    const LogCapture log;
    std::atomic<bool> stop{false};
    // EGLG has no datum rows, so its position comes from its land runway, which the log records
    // once.
    const auto result = AptFileReader::read(quorin::test::realData("apt/EGLG-apt.dat"), false, "p/wux.xml", stop);
    ASSERT_EQ(result.airports.size(), 1u);
    const Airport& eglg = *result.airports.at("EGLG");
    EXPECT_EQ(eglg.getName(), "Panshanger");
    EXPECT_DOUBLE_EQ(eglg.getElevation(), 249 * 0.3048);
    EXPECT_DOUBLE_EQ(eglg.getLatitude(), 51.80347279);
    EXPECT_DOUBLE_EQ(eglg.getLongitude(), -0.16433698);
    EXPECT_EQ(log.count("Using data from land runway as airport[EGLG] location"), 1u);
    ASSERT_EQ(eglg.getRunways().size(), 1u);
    EXPECT_EQ(eglg.getRunways()[0]->getCode()[0], "11");
    EXPECT_EQ(eglg.getRunways()[0]->getCode()[1], "29");
    EXPECT_DOUBLE_EQ(eglg.getViewpoint().getElevation(), 6 * 0.3048);
    EXPECT_DOUBLE_EQ(eglg.getLightBeacon().getLatitude(), 51.802448);
    EXPECT_DOUBLE_EQ(eglg.getLightBeacon().getElevation(), 17.5);
    ASSERT_EQ(eglg.getWindsocks().size(), 1u);
    EXPECT_DOUBLE_EQ(eglg.getWindsocks()[0]->getLongitude(), -0.1542456);
    ASSERT_EQ(eglg.getStartupLocations().size(), 4u);
    EXPECT_EQ(eglg.getStartupLocations()[3]->getName(), "Grass Parking");
    // Only the fourth location lacks valid metadata here.
    EXPECT_FALSE(eglg.getStartupLocations()[3]->isMetaValid());
    EXPECT_FALSE(eglg.getTaxiNetwork());
}
