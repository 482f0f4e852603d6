// The loader thread over a simulator folder: first and later starts, changes, damaged caches, stops.
#include "framework/airport/AirportDb.h"
#include "framework/airport/AptFileTime.h"
#include "tests/framework/airport/AirportCacheSupport.h"
#include "tests/framework/airport/SimulatorFolder.h"

#include <simctl/navigation.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace yarlo;
using quorin::test::LogCapture;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPackA = "Custom Scenery/Pack A/";
constexpr const char* kPackB = "Custom Scenery/Pack B/";
// Pack B holds LELL, which the default airports also hold, PKB1, found only here, and EGLG, which
// pack A also holds; pack A is listed first, so the first-start test expects pack A's EGLG.
const std::string kPackBText =
    "I\n1000 Version\n1 100 0 0 LELL Sabadell Custom\n1302 datum_lat 41.5\n1302 datum_lon 2.1\n"
    "1 200 0 0 PKB1 Pack B One\n1302 datum_lat 51.9\n1302 datum_lon -0.2\n"
    "1 300 0 0 EGLG Panshanger Other\n99\n";

class LoaderThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.copyPack(quorin::test::SimulatorFolder::kDefaultPack, quorin::test::realData("apt/multi32-test_apt.dat"));
        sim.copyPack(kPackA, quorin::test::realData("apt/EGLG-apt.dat"));
        sim.writePack(kPackB, kPackBText);
        sim.writePack("Custom Scenery/Mesh/", "");
        fs::remove(sim.packApt("Custom Scenery/Mesh/"));
        sim.writePackList({quorin::test::SimulatorFolder::kDefaultPack, kPackA, "Custom Scenery/Mesh/", kPackB});
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    // A full load from start to finish; the airports it ends with.
    std::map<std::string, std::string> fullLoad() {
        // Starts a database, lets sim.finish run it to the end, and returns the airports it holds
        // then; the local handle goes out of scope on return, so each call is a new start over the
        // same cache folder.
        auto db = sim.start();
        EXPECT_TRUE(sim.finish(*db));
        return quorin::test::SimulatorFolder::contents(*db);
    }

    quorin::test::SimulatorFolder sim;
};

}  // namespace

TEST_F(LoaderThreadTest, FirstStartParsesAndCachesTheNextReadsTheCache) {
    std::map<std::string, std::string> first;
    {
        LogCapture log;
        auto db = sim.start();
        // Before the scenery signal only the default airports are read: all 32 are there, the
        // custom map is empty, and update does not yet report the load as finished.
        ASSERT_TRUE(log.waitFor("Waiting for custom scenery airport load signal..."));
        EXPECT_TRUE(db->isLoading());
        EXPECT_EQ(db->getDefaultAirports().size(), 32u);
        EXPECT_TRUE(db->getCustomAirports().empty());
        db->update();
        EXPECT_EQ(sim.finished, 0);

        ASSERT_TRUE(sim.finish(*db));
        EXPECT_FALSE(db->isLoading());
        first = quorin::test::SimulatorFolder::contents(*db);
        const auto custom = db->getCustomAirports();
        // Three custom airports from two packs: EGLG, in both, counts once.
        EXPECT_EQ(custom.size(), 3u);
        EXPECT_EQ(custom.at("EGLG")->getName(), "Panshanger");   // the pack listed first wins
        EXPECT_EQ(custom.at("LELL")->getName(), "Sabadell Custom");
        EXPECT_EQ(db->getDefaultAirports().at("LELL")->getName(), "Sabadell");
        EXPECT_EQ(custom.at("EGLG")->getWuxPath(), std::string(kPackA) + "wux.xml");

        bool isCustom = false;
        // A point near Panshanger gives the custom EGLG and sets isCustom to true.
        EXPECT_EQ(db->getNearestAirport(51.8, -0.16, &isCustom)->getICAO(), "EGLG");
        EXPECT_TRUE(isCustom);
        EXPECT_EQ(log.count("[airportdb:info] rebuilding default airports cache..."), 1u);
        // Three apt files parsed: the default one and packs A and B; the Mesh pack has none.
        EXPECT_EQ(log.count("[airportdb:info] Loading airport data from apt file and generating cache"), 3u);
        EXPECT_TRUE(log.contains("[airportdb-loader:info] Done loading airports."));
        db->update();
        EXPECT_EQ(sim.finished, 1);
    }
    LogCapture log;
    // The second start must end with the same airports, all from the cache: 32 default records and
    // the two custom apt files.
    EXPECT_EQ(fullLoad(), first);
    EXPECT_TRUE(log.contains("[airportdb:info] loading default airports from cache..."));
    EXPECT_TRUE(log.contains("[airportdb:info] loaded 32 airports[def_airport:] from cache"));
    EXPECT_TRUE(log.contains("[airportdb:info] loading custom airports from cache..."));
    EXPECT_TRUE(log.contains("[airportdb:info] loaded 2 custom apt files from cache"));
    EXPECT_FALSE(log.contains("Loading airport data from apt file"));
}

TEST_F(LoaderThreadTest, AChangedPackIsParsedAgain) {
    fullLoad();
    {
        LogCapture log;   // the same packs in another order: still valid
        sim.writePackList({kPackB, kPackA, quorin::test::SimulatorFolder::kDefaultPack});
        fullLoad();
        EXPECT_TRUE(log.contains("loading custom airports from cache..."));
    }
    // Pack B gains PKB2; its write time is moved five seconds on because the cached stamp holds
    // whole seconds (see the damaged-stamp case), so a change within one second could look
    // unchanged.
    sim.writePack(kPackB, kPackBText + "1 400 0 0 PKB2 Pack B Two\n");
    fs::last_write_time(sim.packApt(kPackB), fs::last_write_time(sim.packApt(kPackB)) + std::chrono::seconds(5));
    LogCapture log;
    const auto after = fullLoad();
    EXPECT_TRUE(log.contains("[airportdb:info] apt file changed: " + sim.packApt(kPackB).string()));
    EXPECT_TRUE(log.contains("[airportdb:info] custom airports cache is invalid, clearing cache..."));
    // Two parses: the custom cache is cleared as a whole, so pack A is parsed again with pack B,
    // while the default file stays cached.
    EXPECT_EQ(log.count("Loading airport data from apt file and generating cache"), 2u);
    EXPECT_TRUE(after.count("custom PKB2"));

    // With pack B gone from the list, the cached count of custom apt files no longer matches it,
    // and the custom cache is rebuilt without PKB1.
    sim.writePackList({kPackA});
    const LogCapture fewer;
    const auto withOnePack = fullLoad();
    EXPECT_TRUE(fewer.contains("custom apt file cache count is not in sync with scenery_packs.ini"));
    EXPECT_FALSE(withOnePack.count("custom PKB1"));
}

TEST_F(LoaderThreadTest, DamagedOrForeignCachesAreRebuilt) {
    const auto expected = fullLoad();
    {
        // Found while the default airports are read: the custom packs are parsed again too.
        quorin::test::editCache(sim.cache, {{"def_airport:KBJC", "not a record"}});
        LogCapture log;
        EXPECT_EQ(fullLoad(), expected);
        EXPECT_TRUE(log.contains("[airportdb:error] airport cache is damaged (record \"def_airport:KBJC\" cannot be read"));
        EXPECT_TRUE(log.contains("custom airports clear cache requested"));
        EXPECT_EQ(log.count("Loading airport data from apt file and generating cache"), 3u);
    }
    {
        // Found while the custom airports are read: the default records went with the cache.
        quorin::test::editCache(sim.cache, {{"custom_airport:PKB1", std::string("\x01\x40", 2)}});
        LogCapture log;
        EXPECT_EQ(fullLoad(), expected);
        EXPECT_TRUE(log.contains("[airportdb:error] airport cache is damaged (record \"custom_airport:PKB1\" cannot be read"));
        EXPECT_TRUE(log.contains("loading default airports from cache..."));
        EXPECT_EQ(log.count("Loading airport data from apt file and generating cache"), 3u);
    }
    {
        // A data file of 100000 copies of one byte is no LMDB file at all; the start calls the
        // files unusable and still ends with every airport.
        quorin::test::writeText(sim.cache / "data.mdb", std::string(100000, '\x5a'));
        LogCapture log;
        EXPECT_EQ(fullLoad(), expected);
        EXPECT_TRUE(log.contains("db files are unusable"));
    }
    {
        // A fresh cache holding only a foreign key and a stray def_apt: entry must be rebuilt: all
        // data is cleared, so the foreign key does not survive.
        fs::remove_all(sim.cache);
        fs::create_directories(sim.cache);
        quorin::test::editCache(sim.cache, {{"somebody:else", "1"}, {"def_apt:", "?"}});
        LogCapture log;
        EXPECT_EQ(fullLoad(), expected);
        EXPECT_TRUE(log.contains("db needs rebuilding, all data will be cleared"));
        EXPECT_EQ(quorin::test::dumpCache(sim.cache).count("somebody:else"), 0u);
    }
    {
        // A custom stamp that is not a number makes the custom cache invalid; the rebuild writes
        // the pack's last write time back as decimal seconds.
        const auto key = getAptTimestampKey(sim.packApt(kPackA).string(), kCustomAptFileMarkerPrefix);
        quorin::test::editCache(sim.cache, {{key, "soon"}});
        LogCapture log;
        EXPECT_EQ(fullLoad(), expected);
        EXPECT_TRUE(log.contains("custom airports cache is invalid"));
        EXPECT_EQ(quorin::test::dumpCache(sim.cache).at(key), std::to_string(lastWriteSeconds(sim.packApt(kPackA))));
    }
}

// Stamps are keyed by apt file path: after the folder is renamed the default file counts as new,
// and afterwards only the stamp of its new path remains.
TEST_F(LoaderThreadTest, AMovedSimulatorFolderIsParsedOnceMore) {
    sim.setRoot("X-Plane A");
    sim.copyPack(quorin::test::SimulatorFolder::kDefaultPack, quorin::test::realData("apt/EGLG-apt.dat"));
    fullLoad();
    fs::rename(sim.dir.path() / "X-Plane A", sim.dir.path() / "X-Plane B");
    sim.setRoot("X-Plane B");
    fullLoad();
    std::vector<std::string> defaultStamps;
    // Only keys longer than the bare prefix are counted as stamps, so a key that is the prefix
    // alone is left out.
    for (const auto& [key, value] : quorin::test::dumpCache(sim.cache))
        if (key.starts_with("def_apt:") && key.size() > 8)
            defaultStamps.push_back(key);
    EXPECT_EQ(defaultStamps, (std::vector<std::string>{getAptTimestampKey(
                                 sim.packApt(quorin::test::SimulatorFolder::kDefaultPack).string(), "def_apt:")}));
    LogCapture log;
    // A third start from the new place reads the defaults from the cache again.
    fullLoad();
    EXPECT_TRUE(log.contains("loading default airports from cache..."));
}

TEST_F(LoaderThreadTest, DefaultAirportsOfTheCurrentSimulatorLayout) {
    // Without the default apt.dat the start logs a critical misconfiguration but still loads the
    // custom airports.
    fs::remove(sim.packApt(quorin::test::SimulatorFolder::kDefaultPack));
    {
        LogCapture log;
        const auto loaded = fullLoad();
        EXPECT_TRUE(log.contains("[airportdb:critical] !! Default scenery directory is improperly configured! WUX will "
                                 "NOT work correctly! Please review the configuration file for correct values."));
        EXPECT_FALSE(loaded.count("default KBJC"));
        EXPECT_TRUE(loaded.count("custom EGLG"));
    }
    // A default apt.dat under Global Scenery/Global Airports/ is found as well, and its KBJC is
    // loaded.
    sim.copyPack("Global Scenery/Global Airports/", quorin::test::realData("apt/multi32-test_apt.dat"));
    const auto loaded = fullLoad();
    EXPECT_TRUE(loaded.count("default KBJC"));
}

TEST_F(LoaderThreadTest, SceneryMessagesBeforeTheWaitAndTwice) {
    LogCapture log;
    auto db = sim.start();
    // Two scenery messages sent before the loader waits reach it as one signal; the one sent after
    // the load, and the destruction that follows, send no second signal.
    db->onSceneryLoaded();
    db->onSceneryLoaded();
    ASSERT_TRUE(quorin::test::waitUntil([&] {
        db->update();
        return sim.finished > 0;
    }));
    EXPECT_EQ(log.count("Signaled loader thread to load custom scenery..."), 1u);
    EXPECT_EQ(db->getCustomAirports().size(), 3u);
    db->onSceneryLoaded();
    db.reset();
    EXPECT_EQ(log.count("Signaled loader thread to load custom scenery..."), 1u);
    EXPECT_EQ(log.count("Signal received, loading custom sceneries..."), 1u);
}

TEST_F(LoaderThreadTest, DestroyedBeforeTheSceneryIsLoaded) {
    LogCapture log;
    auto db = sim.start();
    ASSERT_TRUE(log.waitFor("Waiting for custom scenery airport load signal..."));
    // Destroyed while the loader waits: the destruction signals the loader itself, which then ends
    // without loading the custom airports.
    db.reset();
    EXPECT_TRUE(log.contains("[airportdb:info] Signaled loader thread to load custom scenery..."));
    EXPECT_TRUE(log.contains("[airportdb-loader:info] Will not load airports."));
    EXPECT_FALSE(log.contains("loading custom airports..."));
}

TEST_F(LoaderThreadTest, ReloadAndUpdate) {
    fullLoad();
    LogCapture log;
    auto db = sim.start();
    EXPECT_FALSE(db->reload(false));   // still loading
    db->onSceneryLoaded();
    ASSERT_TRUE(quorin::test::waitUntil([&] { return !db->isLoading(); }));
    // Ended but not joined: a new load replaces it safely.
    EXPECT_TRUE(db->reload(false));
    ASSERT_TRUE(quorin::test::waitUntil([&] {
        db->update();
        return sim.finished > 0;
    }));
    // Two loads ran, yet finished is 1 and a further update leaves it there.
    EXPECT_EQ(sim.finished, 1);
    db->update();
    EXPECT_EQ(sim.finished, 1);
    EXPECT_EQ(db->getCustomAirports().size(), 3u);
    EXPECT_EQ(log.count("Done loading airports."), 2u);
    EXPECT_EQ(log.count("loading default airports from cache..."), 2u);   // both loads read the cache
    EXPECT_EQ(log.count("loading custom airports from cache..."), 2u);
}

TEST_F(LoaderThreadTest, AFailingLoadEndsTheThreadNotTheProcess) {
    LogCapture log;
    auto db = sim.start();
    ASSERT_TRUE(log.waitFor("Waiting for custom scenery airport load signal..."));
    sim.environment.reset();   // the database holds only a weak reference
    // The loader meets the missing environment, logs the error and ends; the process goes on and
    // the default airports already read stay served.
    ASSERT_TRUE(sim.finish(*db));
    EXPECT_FALSE(db->isLoading());
    EXPECT_TRUE(log.contains("[airportdb-loader:error] Loading airports failed: the run-time environment is gone"));
    EXPECT_EQ(db->getDefaultAirports().size(), 32u);
}

TEST_F(LoaderThreadTest, NavAidLookupWhileLoading) {
    LogCapture log;
    fullLoad();   // the custom airports are in the cache
    auto db = sim.start();
    ASSERT_TRUE(log.waitFor("Waiting for custom scenery airport load signal..."));
    // Navaids for the lookups while loading: a VOR, which is no airport, an airport whose id holds
    // a dash and a space, pack B's PKB1, an id found in no map, and an id made only of symbols.
    simctl::addNavAid({xplm_Nav_VOR, 41.52f, 2.10f, 0, 11030, 0, "SBD", "Sabadell VOR"});
    simctl::addNavAid({xplm_Nav_Airport, 39.9f, -105.1f, 0, 0, 0, "K-BJ C", "Rocky Mountain"});
    simctl::addNavAid({xplm_Nav_Airport, 51.9f, -0.2f, 0, 0, 0, "PKB1", "Pack B One"});
    simctl::addNavAid({xplm_Nav_Airport, 10.0f, 10.0f, 0, 0, 0, "ZZZZ", "Unknown"});
    simctl::addNavAid({xplm_Nav_Airport, -10.0f, -10.0f, 0, 0, 0, "-.-", "Symbols"});

    bool isCustom = true;
    // While loading, the navaid near these coordinates gives KBJC, though its id is written K-BJ
    // C.
    EXPECT_EQ(db->getNearestAirport(39.91, -105.11, &isCustom)->getICAO(), "KBJC");
    EXPECT_TRUE(isCustom);   // left as the caller gave it
    EXPECT_TRUE(log.contains("[airportdb:info] airports list is loading, getting current airport from navaid info..."));

    const auto fromCache = db->getNearestAirport(51.8, -0.1, nullptr);   // not loaded yet, but cached
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(fromCache->getICAO(), "PKB1");
    // The lookup has put PKB1 into the custom airports while the loader still waits for the
    // scenery.
    EXPECT_EQ(db->getCustomAirports().count("PKB1"), 1u);
    // ZZZZ is in no map and the symbols-only id gives nothing; once the navaids are cleared the
    // answer stays empty.
    EXPECT_FALSE(db->getNearestAirport(10.0, 10.0, nullptr));
    EXPECT_FALSE(db->getNearestAirport(-10.0, -10.0, nullptr));
    simctl::clearNavAids();
    EXPECT_FALSE(db->getNearestAirport(10.0, 10.0, nullptr));
    ASSERT_TRUE(sim.finish(*db));
}

TEST_F(LoaderThreadTest, StoppingMidParseEndsPromptlyAndTheNextStartCompletes) {
    const fs::path defaultApt = sim.packApt(quorin::test::SimulatorFolder::kDefaultPack);
    const std::string full = quorin::test::readText(quorin::test::realData("apt/multi32-test_apt.dat"));
    const std::size_t cut = full.find("1    912 0 0 95F");   // after the first airports, before KBJC
    ASSERT_NE(cut, std::string::npos);
    fs::remove(defaultApt);
    // The default apt.dat becomes a named pipe, so the test decides how much of the file the
    // reader sees and when.
    ASSERT_EQ(::mkfifo(defaultApt.c_str(), 0644), 0);

    {
        LogCapture log;
        auto db = sim.start();
        // The reader may see the stop on a line it already holds and close the pipe before the last write.
        const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
        const int pipe = ::open(defaultApt.c_str(), O_WRONLY);   // returns once the reader has opened it
        ASSERT_GE(pipe, 0);
        // Writes until the text is all sent or a write fails; a failure, such as the reader having
        // closed with SIGPIPE ignored, just stops sending.
        const auto send = [&](std::string_view text) {
            while (!text.empty()) {
                const ssize_t sent = ::write(pipe, text.data(), text.size());
                if (sent <= 0)
                    return;
                text.remove_prefix(static_cast<std::size_t>(sent));
            }
        };
        send(std::string_view(full).substr(0, cut));
        // SNFL has been processed, so the reader is part-way through the file.
        ASSERT_TRUE(log.waitFor("Found & processing airport[SNFL] from apt.dat"));

        // Destroyed on another thread because the destruction may block until the loader ends,
        // while this thread must still feed the pipe; the signal log shows the destruction has
        // begun.
        std::thread destroyer([&] { db.reset(); });
        ASSERT_TRUE(log.waitFor("Signaled loader thread to load custom scenery..."));
        const auto asked = std::chrono::steady_clock::now();
        send(std::string_view(full).substr(cut, 200));   // more lines for a reader that waits for them
        destroyer.join();
        const auto stopped = std::chrono::steady_clock::now() - asked;
        ::close(pipe);
        std::signal(SIGPIPE, previousHandler);
        // The stop must take under two seconds from the request; the time is printed for
        // information only.
        EXPECT_LT(stopped, std::chrono::seconds(2));
        std::cout << "stopped in " << std::chrono::duration<double, std::milli>(stopped).count() << " ms\n";
        EXPECT_TRUE(log.contains("reading stopped before the end of " + defaultApt.string() + ", nothing of it is cached"));
        EXPECT_TRUE(log.contains("Will not load airports."));
    }
    // The partly read default file left nothing behind: no stamp for it and no LELL record.
    const auto entries = quorin::test::dumpCache(sim.cache);
    EXPECT_EQ(entries.count(getAptTimestampKey(defaultApt.string(), "def_apt:")), 0u);
    EXPECT_EQ(entries.count("def_airport:LELL"), 0u);

    // With the real file back, the next start rebuilds the default cache and the one after reads
    // it.
    fs::remove(defaultApt);
    sim.copyPack(quorin::test::SimulatorFolder::kDefaultPack, quorin::test::realData("apt/multi32-test_apt.dat"));
    {
        LogCapture log;
        EXPECT_EQ(fullLoad().count("default KBJC"), 1u);
        EXPECT_TRUE(log.contains("rebuilding default airports cache..."));
    }
    LogCapture log;
    fullLoad();
    EXPECT_TRUE(log.contains("loading default airports from cache..."));
}

// More airports than one batch of records decodes at a time: all come back from the cache, and a damaged
// record far into the range is found and named like one in the first batch.
TEST_F(LoaderThreadTest, ManyAirportsComeBackInBatches) {
    // Generates 5000 default airports Z10000 to Z14999, each with one gate line; for i = 0 that is
    // Z10000, Field 0, at latitude 0.5 and longitude 0.25.
    std::string text = "I\n1000 Version\n";
    for (int i = 0; i < 5000; ++i)
        text += "1 " + std::to_string(i) + " 0 0 Z" + std::to_string(10000 + i) + " Field " + std::to_string(i) +
                "\n1302 datum_lat " + std::to_string(i % 80) + ".5\n1302 datum_lon " + std::to_string(i % 170) +
                ".25\n1300 1.5 2.5 90 gate jets Gate " + std::to_string(i) + "\n";
    sim.writePack(quorin::test::SimulatorFolder::kDefaultPack, text + "99\n");
    const auto expected = fullLoad();
    // 5000 default airports plus the 3 custom ones of the packs.
    ASSERT_EQ(expected.size(), 5000u + 3u);
    {
        LogCapture log;
        EXPECT_EQ(fullLoad(), expected);
        EXPECT_TRUE(log.contains("[airportdb:info] loaded 5000 airports[def_airport:] from cache"));
    }
    // Z14321 is airport 4321, far past the first batch; its damage is found and named as in a
    // small cache, and all three apt files are parsed again.
    quorin::test::editCache(sim.cache, {{"def_airport:Z14321", "not a record"}});
    LogCapture log;
    EXPECT_EQ(fullLoad(), expected);
    EXPECT_TRUE(log.contains("[airportdb:error] airport cache is damaged (record \"def_airport:Z14321\" cannot be read"));
    EXPECT_EQ(log.count("Loading airport data from apt file and generating cache"), 3u);
}
