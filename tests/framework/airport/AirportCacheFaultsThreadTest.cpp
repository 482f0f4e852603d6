// The airport cache under faults: starts killed part-way, and cache files cut short or with damaged
// keys, records or counts. Whatever happened, the next start ends with every airport of the apt.dat files.
#include "framework/airport/AirportDb.h"
#include "framework/airport/AirportRecord.h"
#include "tests/framework/airport/AirportCacheSupport.h"
#include "tests/framework/airport/CacheFaults.h"
#include "tests/framework/airport/SimulatorFolder.h"

#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace yarlo;
using quorin::test::KillPoint;
using quorin::test::LogCapture;
using quorin::test::SimulatorFolder;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPack = "Custom Scenery/Panshanger/";

// The default airports and a custom pack, from the real apt.dat files.
void layOut(SimulatorFolder& sim) {
    sim.copyPack(SimulatorFolder::kDefaultPack, quorin::test::realData("apt/multi32-test_apt.dat"));
    sim.copyPack(kPack, quorin::test::realData("apt/EGLG-apt.dat"));
    sim.writePackList({SimulatorFolder::kDefaultPack, kPack});
}

std::map<std::string, std::string> fullLoad(SimulatorFolder& sim) {
    auto db = sim.start();
    EXPECT_TRUE(sim.finish(*db));
    return SimulatorFolder::contents(*db);
}

class CacheFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SimulatorFolder clean;
        layOut(clean);
        expected_ = new std::map<std::string, std::string>(fullLoad(clean));
    }
    static void TearDownTestSuite() {
        delete expected_;
        expected_ = nullptr;
    }
    void SetUp() override {
        layOut(sim);
        ASSERT_EQ(expected().size(), 32u + 1u);
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    static const std::map<std::string, std::string>& expected() { return *expected_; }

    // A start during which the main thread reads the cache at every frame, as its airport lookups do while
    // the loader runs, and so while the loader replaces a damaged cache.
    std::map<std::string, std::string> loadReadingAlong() {
        auto db = sim.start();
        db->onSceneryLoaded();
        EXPECT_TRUE(quorin::test::waitUntil([&] {
            EXPECT_FALSE(db->getAirport("ZZZZ"));   // in no map: looked up in the cache each time
            db->update();
            return sim.finished > 0;
        }));
        return SimulatorFolder::contents(*db);
    }

    // The start after a fault has every airport; the one after it finds the cache complete.
    void expectRecovered(const std::string& reason) {
        {
            LogCapture log;
            EXPECT_EQ(loadReadingAlong(), expected());
            EXPECT_TRUE(reason.empty() || log.contains(reason)) << log.text();
        }
        LogCapture log;
        EXPECT_EQ(fullLoad(sim), expected());
        EXPECT_TRUE(log.contains("loading default airports from cache..."));
        EXPECT_TRUE(log.contains("loading custom airports from cache..."));
        EXPECT_FALSE(log.contains("Loading airport data from apt file"));
    }

    SimulatorFolder sim;

private:
    static std::map<std::string, std::string>* expected_;
};

std::map<std::string, std::string>* CacheFaultsTest::expected_ = nullptr;

}  // namespace

TEST_F(CacheFaultsTest, AColdIndexKilledAnywhereIsCompletedByTheNextStart) {
    const KillPoint points[] = {
        {"db needs rebuilding, all data will be cleared"},
        {"Found & processing airport[", 12},
        {"populating cache database...", 1},
        {nullptr, 1, 3},
        {"updating apt timestamp...", 1},
        {"populating cache database...", 2},
        {"updating apt timestamp...", 2},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(::testing::Message() << point);
        fs::remove_all(sim.cache);
        fs::create_directories(sim.cache);
        ASSERT_TRUE(quorin::test::killStartAt(sim, point));
        expectRecovered("");
    }
}

TEST_F(CacheFaultsTest, AWarmStartKilledAnywhereLeavesTheCacheWhole) {
    fullLoad(sim);
    const KillPoint points[] = {
        {"db initializing..."},
        {"loaded airport[", 1},
        {"loaded airport[", 20},
        {"loading custom airports from cache..."},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(::testing::Message() << point);
        ASSERT_TRUE(quorin::test::killStartAt(sim, point));
        LogCapture log;
        EXPECT_EQ(fullLoad(sim), expected());
        EXPECT_FALSE(log.contains("Loading airport data from apt file"));
    }
}

// A data file cut short, as a full disk or an interrupted copy leaves it: LMDB would read past its end.
TEST_F(CacheFaultsTest, ADataFileCutShortIsReplaced) {
    fullLoad(sim);
    const auto size = fs::file_size(quorin::test::dataFile(sim));
    ASSERT_GT(size, 64u * 1024);
    for (const std::uintmax_t length : {std::uintmax_t{4096}, std::uintmax_t{8192 + 100}, size / 2, size - 1}) {
        SCOPED_TRACE(length);
        fs::resize_file(quorin::test::dataFile(sim), length);
        expectRecovered("[airportdb:warn] db files are unusable (");
    }
}

TEST_F(CacheFaultsTest, DamagedKeysRecordsAndCountsDiscardTheWholeCache) {
    fullLoad(sim);
    const std::string key = getDefaultAirportKey("KBJC");   // in the middle of the default airports

    // A custom record whose one runway is the empty reference.
    auto hollow = std::make_shared<Airport>();
    hollow->setName("Panshanger");
    hollow->setIcao("EGLG");
    std::string emptyRunway = writeAirportRecord(*hollow);
    const std::size_t runways = 1 + 8 + 10 + 8 + 4 + 8 + 1 + 8 + 24;
    const std::uint64_t one = 1;
    std::memcpy(emptyRunway.data() + runways, &one, sizeof(one));
    emptyRunway.insert(runways + 8, std::string(4, '\0'));

    struct Damage {
        const char* what;
        std::function<void()> damage;
        std::string reason;
    };
    const auto flip = [&](std::size_t index, char to) {
        return [&, index, to] { EXPECT_GE(quorin::test::flipKeyByte(quorin::test::dataFile(sim), key, index, to), 1); };
    };
    const Damage damages[] = {
        {"a key that sorts before its neighbours", flip(1, 'C'), "key \"dCf_airport:KBJC\" is out of place"},
        {"a key that sorts after the range", flip(1, 'f'),
         "key \"def_airport:LELL\" is out of place after \"dff_airport:KBJC\""},
        {"a code letter out of order", flip(12, 'Z'),
         "key \"def_airport:LELL\" is out of place after \"def_airport:ZBJC\""},
        {"a default record that does not decode",
         [&] { quorin::test::editCache(sim.cache, {{key, "not a record"}}); },
         "record \"def_airport:KBJC\" cannot be read"},
        {"a custom record with an empty runway reference",
         [&] { quorin::test::editCache(sim.cache, {{getCustomAirportKey("EGLG"), emptyRunway}}); },
         "record \"custom_airport:EGLG\" cannot be read: Empty reference"},
        {"a key count that does not match",
         [&] {
             // The database's key count sits in each of the two meta pages (at the start of the file and
             // one page on), 120 bytes into the page.
             const std::uint64_t keys = quorin::test::dumpCache(sim.cache).size();
             std::fstream file(quorin::test::dataFile(sim), std::ios::binary | std::ios::in | std::ios::out);
             for (const std::streamoff page : {0, 4096}) {
                 std::uint64_t stored = 0;
                 file.seekg(page + 120);
                 file.read(reinterpret_cast<char*>(&stored), sizeof(stored));
                 if (stored != keys)
                     continue;   // the older meta page
                 const std::uint64_t wrong = keys + 7;
                 file.seekp(page + 120);
                 file.write(reinterpret_cast<const char*>(&wrong), sizeof(wrong));
             }
         },
         "the main tree: it holds 1 branch, 5 leaf and 28 overflow pages and 41 entries; its record says 1, 5, 28 and 48"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        d.damage();
        expectRecovered("[airportdb:error] airport cache is damaged (" + d.reason);
    }
}
