// The nearest airport once loaded, and single airports from the maps and the cache.
#include "framework/airport/AirportDb.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

using namespace yarlo;
using quorin::test::LogCapture;
namespace fs = std::filesystem;

namespace {

class AirportDbLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache folder has to exist before initDb runs, because opening a missing folder
        // throws.
        fs::create_directories(dir.path() / "db");
        // The store's two hooks and the third pointer argument are null here, so these tests cover
        // only the lookups.
        db = std::make_unique<AirportDb>((dir.path() / "db").string(), std::make_shared<XpEnvironment>(), nullptr,
                                         nullptr, nullptr, "Custom Scenery/Global Airports/");
        db->initDb();
    }

    // Airports given as "ICAO latitude longitude", into the default or the custom map (and the cache).
    void load(const std::vector<std::string>& airports, bool isDefault) {
        // Each entry becomes one airport header plus two 1302 datum rows. For example, "TIE1 30.0
        // 30.1" gives "1 10 0 0 TIE1 Airport TIE1", "1302 datum_lat 30.0" and "1302 datum_lon
        // 30.1".
        std::string text;
        for (const std::string& airport : airports) {
            std::istringstream in(airport);
            std::string icao, latitude, longitude;
            in >> icao >> latitude >> longitude;
            text += "1 10 0 0 " + icao + " Airport " + icao + "\n1302 datum_lat " + latitude + "\n1302 datum_lon " +
                    longitude + "\n";
        }
        // Every default load writes to the same "default" folder. Each custom load gets its own
        // folder (custom1, custom2, ...) because of the pre-increment, so it never overwrites an
        // earlier custom file.
        const fs::path file = dir.path() / (isDefault ? "default" : "custom" + std::to_string(++files)) / "apt.dat";
        quorin::test::writeText(file, text);
        db->loadAptCreateCache(file.parent_path(), file, isDefault);
    }

    std::string nearest(double latitude, double longitude, bool* isCustom = nullptr) {
        const auto airport = db->getNearestAirport(latitude, longitude, isCustom);
        // An empty string stands for "no airport", so a test can compare codes directly.
        return airport ? airport->getICAO() : "";
    }

    quorin::test::TempDir dir{"quorin-lookup"};
    std::unique_ptr<AirportDb> db;
    int files = 0;
};

}  // namespace

TEST_F(AirportDbLookupTest, NothingLoadedGivesNothing) {
    // The flag starts out true, so the check below proves that a miss sets it to false.
    bool isCustom = true;
    EXPECT_EQ(nearest(47.5, 8.5, &isCustom), "");
    EXPECT_FALSE(isCustom);
}

TEST_F(AirportDbLookupTest, CustomAndDefaultCandidates) {
    const LogCapture log;
    load({"SAME 10.0 10.0", "DEFA 20.0 20.0", "TIE1 30.0 30.1"}, true);
    // By degrees: at (20.0, 20.0) DEFA is 0 away and CUST is 0.05 away. At (20.1, 20.0) CUST is
    // 0.05 away and DEFA is 0.1 away. TIE1 and TIE2 are both 0.1 degrees of longitude from (30.0,
    // 30.0).
    load({"SAME 10.5 10.0", "CUST 20.05 20.0", "TIE2 30.0 29.9"}, false);
    struct Case {
        double latitude, longitude;
        std::string icao;
        bool isCustom;
    };
    for (const Case& c : {Case{10.0, 10.0, "SAME", true},      // same code: the custom one, though the default is nearer
                          Case{20.0, 20.0, "DEFA", false},     // the custom one is farther
                          Case{20.1, 20.0, "CUST", true},      // the custom one is nearer
                          Case{30.0, 30.0, "TIE1", false}}) {  // equally far: the default one
        // The flag starts opposite to the expected value, so a lookup that leaves it unset fails
        // the check.
        bool isCustom = !c.isCustom;
        EXPECT_EQ(nearest(c.latitude, c.longitude, &isCustom), c.icao);
        EXPECT_EQ(isCustom, c.isCustom) << c.icao;
    }
    EXPECT_TRUE(log.contains("[airportdb:debug] nearest airport found SAME - using custom airport"));
    EXPECT_TRUE(log.contains("[airportdb:debug] nearest airport found DEFA - using default airport"));
    // With no flag pointer passed, the lookup still gives the same airport.
    EXPECT_EQ(nearest(20.0, 20.0), "DEFA");   // a null flag is fine
}

TEST_F(AirportDbLookupTest, DistanceIsMeasuredOnTheGround) {
    load({"EAST 0.0 179.8", "WEST 0.0 -179.95", "NRTH 60.8 0.0", "EAS6 60.0 1.0"}, true);
    // From 179.95, WEST is 0.1 degrees away across the date line and EAST is 0.15 away. From
    // -179.7, WEST is 0.25 away and EAST is 0.5 away the short way round.
    EXPECT_EQ(nearest(0.0, 179.95), "WEST");     // 0.1 degrees away across the date line
    EXPECT_EQ(nearest(0.0, -179.7), "WEST");
    // NRTH is 0.8 degrees north. EAS6 is one degree east, but at latitude 60 that is only about
    // 0.5 degree of arc because cos 60 is 0.5, so EAS6 wins.
    EXPECT_EQ(nearest(60.0, 0.0), "EAS6");       // a degree of longitude at 60 degrees is half as long
}

TEST_F(AirportDbLookupTest, SingleAirportsFromTheMapsAndTheCache) {
    load({"BOTH 1 1", "DEFO 2 2"}, true);
    load({"BOTH 3 3"}, false);
    const auto inMap = db->getAirport("BOTH");
    ASSERT_TRUE(inMap);
    // A latitude of 3 shows that the custom map answers before the default one.
    EXPECT_EQ(inMap->getLatitude(), 3.0);
    EXPECT_EQ(db->getAirport("BOTH"), inMap);

    // This is AirportDb's own reset, not the unique_ptr's. After it, the lookups below must be
    // served from the cache.
    db->reset();
    const auto fromCache = db->getAirport("BOTH");
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(fromCache->getLatitude(), 3.0);   // the custom record first
    // A record read from the cache is put back into the matching map, as the same shared object.
    EXPECT_EQ(db->getCustomAirports().at("BOTH"), fromCache);
    const auto defaultOnly = db->getAirport("DEFO");
    ASSERT_TRUE(defaultOnly);
    EXPECT_EQ(db->getDefaultAirports().at("DEFO"), defaultOnly);
    EXPECT_FALSE(db->getAirport("NONE"));
}

TEST_F(AirportDbLookupTest, AirportsFromTheCacheKnowTheirOwnParts) {
    const fs::path file = dir.path() / "linked" / "apt.dat";
    // One airport with a 1300 startup location and a 1200/1201 taxi network node, so a record read
    // back has to rebuild both parts.
    quorin::test::writeText(file, "1 10 0 0 LINK Linked\n1300 1 1 0 gate jets G\n1200\n1201 1 1 init 1\n");
    db->loadAptCreateCache(file.parent_path(), file, true);
    db->reset();
    const auto airport = db->getAirport("LINK");
    ASSERT_TRUE(airport);
    // Both parts hold weak pointers that must lock to the very object getAirport returned.
    EXPECT_EQ(airport->getTaxiNetwork()->getAirport().lock(), airport);
    EXPECT_EQ(airport->getStartupLocations()[0]->getAirport().lock(), airport);
}

TEST_F(AirportDbLookupTest, UndecodableRecordGivesNothing) {
    const LogCapture log;
    // These bytes are stored under a default key directly and do not decode as a record. The
    // lookup must log the error and leave the default map empty.
    ASSERT_TRUE(db->putDbEntry(getDefaultAirportKey("BAD"), std::string("\x01\x05", 2), 0));
    EXPECT_FALSE(db->getAirport("BAD"));
    EXPECT_TRUE(log.contains("[airportdb:error] Exception caught while trying to load airport[BAD] from db cache: "));
    EXPECT_TRUE(db->getDefaultAirports().empty());
}
