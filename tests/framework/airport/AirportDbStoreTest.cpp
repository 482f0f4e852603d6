// The cache store: opening, the rebuild rules, batch writes and one apt.dat file into the cache.
#include "framework/airport/AirportDb.h"
#include "framework/airport/AirportRecord.h"
#include "framework/airport/AptFileReader.h"
#include "framework/airport/AptFileTime.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportCacheSupport.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

using namespace yarlo;
using quorin::test::dumpCache;
using quorin::test::LogCapture;
namespace fs = std::filesystem;

namespace {

// The exact contents of a newly built cache: four empty prefix markers, an empty "db:" marker and
// a revision entry for revision 4.
const std::map<std::string, std::string> kFreshCache{{"db:", ""},          {"db:revision", quorin::test::revisionValue(4)},
                                                     {"custom_apt:", ""},  {"custom_airport:", ""},
                                                     {"def_apt:", ""},     {"def_airport:", ""}};

// One runway row, appended to generated apt.dat text so that airports are complete.
const std::string kRunway =
    "100 30.00 1 0 0.25 0 0 0 13  41.52334596  002.10072339 0 0 2 0 0 0 31  41.51765682  002.11073667 147 0 2 0 0 0\n";

class AirportDbStoreTest : public ::testing::Test {
protected:
    // The AirportDb constructor takes onCleared before needsRebuild, the reverse of this helper's
    // order. The folder is created first so that initDb can open it.
    std::unique_ptr<AirportDb> open(std::function<bool(lmdb::dbi&, lmdb::txn&)> needsRebuild = nullptr,
                                    std::function<void(lmdb::dbi&, lmdb::txn&)> onCleared = nullptr) {
        fs::create_directories(cache);
        auto db = std::make_unique<AirportDb>(cache.string(), environment, std::move(onCleared), std::move(needsRebuild),
                                              nullptr, "Custom Scenery/Global Airports/");
        db->initDb();
        return db;
    }

    quorin::test::TempDir dir{"quorin-airportdb"};
    fs::path cache = dir.path() / "db" / "apt";
    std::shared_ptr<XpEnvironment> environment = std::make_shared<XpEnvironment>();
};

}  // namespace

TEST_F(AirportDbStoreTest, NewFolderGetsTheMarkersAndTheMinimumMapSize) {
    const LogCapture log;
    // Here reset is the unique_ptr's: it closes the store so dumpCache reads the files as they
    // were written.
    open().reset();
    EXPECT_EQ(dumpCache(cache), kFreshCache);
    EXPECT_TRUE(log.contains("[airportdb:info] db initializing..."));
    // 134217728 bytes is 128 MiB, the map size that a new folder gets.
    EXPECT_TRUE(log.contains("[airportdb:info] db size initialized to 134217728"));
    EXPECT_TRUE(log.contains("[airportdb:info] db needs rebuilding, all data will be cleared"));
}

TEST_F(AirportDbStoreTest, ValidCacheIsKeptAndALargerMapToo) {
    open().reset();
    // Adds an entry and grows the map to three steps. Reopening must keep both, so neither the
    // init line nor the rebuild line may be logged.
    quorin::test::editCache(cache, {{"def_airport:KEEP", "x"}}, {}, 3 * AirportDb::kMapSizeStep);
    const LogCapture log;
    open().reset();
    EXPECT_EQ(dumpCache(cache).count("def_airport:KEEP"), 1u);
    EXPECT_FALSE(log.contains("db size initialized"));
    EXPECT_FALSE(log.contains("db needs rebuilding"));
}

TEST_F(AirportDbStoreTest, CachesThatAreNotOursAreEmptied) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> put;
        std::vector<std::string> remove;
    };
    // Each case damages one part of an otherwise fresh cache. Reopening must drop the two GONE
    // entries and rebuild the fresh layout.
    for (const Case& c : {Case{"revision 3", {{"db:revision", quorin::test::revisionValue(3)}}, {}},
                          Case{"revision of 8 bytes", {{"db:revision", std::string(8, '\x04')}}, {}},
                          Case{"no revision", {}, {"db:revision"}},
                          Case{"no db marker", {}, {"db:"}},
                          Case{"no default time-stamp marker", {}, {"def_apt:"}},
                          Case{"no custom airport marker", {}, {"custom_airport:"}}}) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a fresh cache, since the previous case left one behind.
        open().reset();
        std::map<std::string, std::string> put = c.put;
        put.emplace("custom_airport:GONE", "x");
        put.emplace("def_airport:GONE", "x");
        quorin::test::editCache(cache, put, c.remove);
        const LogCapture log;
        open().reset();
        EXPECT_EQ(dumpCache(cache), kFreshCache);
        EXPECT_TRUE(log.contains("db needs rebuilding, all data will be cleared"));
    }
}

TEST_F(AirportDbStoreTest, HooksDecideAndSeeTheEmptying) {
    int cleared = 0;
    const auto always = [](lmdb::dbi&, lmdb::txn&) { return true; };
    const auto mark = [&](lmdb::dbi& dbi, lmdb::txn& txn) {
        ++cleared;
        lmdb::val key("hook:"), value("ran");
        dbi.put(txn, key, value);
    };
    // When needsRebuild always returns true, both openings clear the cache. The hook's own entry,
    // written during the clearing, survives while GONE does not.
    open(always, mark).reset();
    quorin::test::editCache(cache, {{"def_airport:GONE", "x"}});
    open(always, mark).reset();
    EXPECT_EQ(cleared, 2);
    auto entries = dumpCache(cache);
    EXPECT_EQ(entries.count("def_airport:GONE"), 0u);
    EXPECT_EQ(entries.at("hook:"), "ran");
}

TEST_F(AirportDbStoreTest, UnusableFilesAreReplaced) {
    const LogCapture log;
    fs::create_directories(cache);
    // 20000 bytes of text are not a usable LMDB data file. Opening must warn and replace the file
    // with a fresh cache.
    quorin::test::writeText(cache / "data.mdb", std::string(20000, 'x'));
    open().reset();
    EXPECT_EQ(dumpCache(cache), kFreshCache);
    EXPECT_TRUE(log.contains("[airportdb:warn] db files are unusable"));
}

TEST_F(AirportDbStoreTest, MissingFolderFailsTheOpening) {
    // Unlike open(), nothing creates this folder, so initDb must throw the lmdb::error raised by
    // mdb_env_open.
    AirportDb db((dir.path() / "nowhere").string(), environment, nullptr, nullptr, nullptr, "");
    try {
        db.initDb();
        FAIL() << "opened a missing folder";
    } catch (const lmdb::error& e) {
        EXPECT_STREQ(e.origin(), "mdb_env_open");
    }
}

TEST_F(AirportDbStoreTest, KeyBuildersAndTimeStampEntries) {
    EXPECT_EQ(getDefaultAirportKey("EGLG"), "def_airport:EGLG");
    EXPECT_EQ(getCustomAirportKey("EGLG"), "custom_airport:EGLG");
    const std::string path = "/sim/Custom Scenery/X/Earth nav data/apt.dat";
    const std::string key = getAptTimestampKey(path, "custom_apt:");
    EXPECT_EQ(key, "custom_apt:/sim/Custom Scenery/X/Earth nav data/apt.dat:timestamp");

    AirportDb::AptFile file;
    // The prefix and the ":timestamp" suffix are stripped to give the path, and the value is read
    // as seconds.
    ASSERT_TRUE(getAptFileFromDbEntry(key, "1700000000", "custom_apt:", file));
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.lastWriteTime, 1700000000u);
    // A drive colon inside the path does not matter; only the trailing ":timestamp" counts as the
    // suffix.
    ASSERT_TRUE(getAptFileFromDbEntry("custom_apt:C:\\sim\\apt.dat:timestamp", "5", "custom_apt:", file));
    EXPECT_EQ(file.path, "C:\\sim\\apt.dat");

    AirportDb::AptFile untouched{"before", 1};
    // The three rejected keys are the bare marker with no path, a key under another prefix, and a
    // key without the suffix. None of them writes to the output.
    EXPECT_FALSE(getAptFileFromDbEntry("custom_apt:", "", "custom_apt:", untouched));
    EXPECT_FALSE(getAptFileFromDbEntry("def_apt:/x:timestamp", "5", "custom_apt:", untouched));
    EXPECT_FALSE(getAptFileFromDbEntry("custom_apt:/x", "5", "custom_apt:", untouched));
    EXPECT_EQ(untouched.path, "before");
    // Bad numbers throw the standard conversion exceptions, and the path is still untouched
    // afterwards.
    EXPECT_THROW(getAptFileFromDbEntry(key, "abc", "custom_apt:", untouched), std::invalid_argument);
    EXPECT_THROW(getAptFileFromDbEntry(key, "99999999999999999999999", "custom_apt:", untouched), std::out_of_range);
    EXPECT_EQ(untouched.path, "before");
}

TEST_F(AirportDbStoreTest, BatchesGrowTheMapWhenItIsFull) {
    const LogCapture log;
    auto db = open();
    // Two 70 MiB values cannot fit in the 128 MiB start map. The batch must grow the map to 256
    // MiB and store both values.
    const std::string large(70 * 1024 * 1024, 'a');
    ASSERT_TRUE(db->putDbEntry({{"big:1", large}, {"big:2", large}}, 0));
    EXPECT_TRUE(log.contains("[airportdb:debug] resized map size to 268435456"));
    db.reset();
    const auto entries = dumpCache(cache);
    EXPECT_EQ(entries.at("big:1").size(), large.size());
    EXPECT_EQ(entries.at("big:2").size(), large.size());
}

namespace {

// The records that the plain reader's airports give, one after the other, by cache key.
std::map<std::string, std::string> plainRecords(const fs::path& apt, const std::string& wuxPath) {
    const std::atomic<bool> stop{false};
    std::map<std::string, std::string> records;
    // Gives the expected record for each airport, keyed the way the cache keys default airports.
    for (const auto& [icao, airport] : AptFileReader::read(apt, false, wuxPath, stop, {1, 0, false}).airports)
        records.emplace(getDefaultAirportKey(icao), writeAirportRecord(*airport));
    return records;
}

// The cache's entries under "def_" keys, without reading the others.
std::map<std::string, std::string> defaultEntries(const fs::path& cache) {
    auto env = lmdb::env::create();
    env.set_max_dbs(3);
    // The cache is opened read-only on its own environment, after the AirportDb has been closed.
    env.open(cache.c_str(), MDB_RDONLY, 0664);
    auto txn = lmdb::txn::begin(env, nullptr, MDB_RDONLY);
    auto cursor = lmdb::cursor::open(txn, lmdb::dbi::open(txn, nullptr));
    std::map<std::string, std::string> entries;
    lmdb::val key("def_");
    lmdb::val value;
    // MDB_SET_RANGE positions the cursor at the first key at or after "def_". MDB_NEXT then walks
    // in key order and stops at the first key outside that prefix.
    for (bool found = cursor.get(key, value, MDB_SET_RANGE); found && std::string_view(key.data(), key.size()).starts_with("def_");
         found = cursor.get(key, value, MDB_NEXT))
        entries.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
    return entries;
}

std::map<std::string, std::string> cachedRecords(const fs::path& cache) {
    std::map<std::string, std::string> records;
    for (const auto& [key, value] : defaultEntries(cache))
        if (key.starts_with(kDefAirportMarkerPrefix) && key != kDefAirportMarkerPrefix)
            records.emplace(key, value);
    return records;
}

// Takes `bytes` of the cache's map under the key "filler", without writing them (they read as zeros).
void reserveFiller(const fs::path& cache, std::size_t bytes) {
    auto env = lmdb::env::create();
    env.set_max_dbs(3);
    env.open(cache.c_str(), 0, 0664);
    auto txn = lmdb::txn::begin(env);
    auto dbi = lmdb::dbi::open(txn, nullptr);
    lmdb::val key("filler");
    // With MDB_RESERVE, LMDB sets aside `bytes` of space for the value, and that space counts
    // against the map size.
    lmdb::val value(nullptr, bytes);
    lmdb::dbi_put(txn, dbi, key, value, MDB_RESERVE);
    txn.commit();
}

// Where each part comes in the text; npos for a part missing or out of order.
std::vector<std::size_t> positions(const std::string& text, const std::vector<std::string>& parts) {
    std::vector<std::size_t> found;
    std::size_t from = 0;
    for (const std::string& part : parts) {
        // Once a part is missing, `from` stays npos and every later part also gets npos. Otherwise
        // the search resumes after the found part, which enforces the order.
        const std::size_t at = from == std::string::npos ? from : text.find(part, from);
        found.push_back(at);
        from = at == std::string::npos ? at : at + part.size();
    }
    return found;
}

}  // namespace

// The records made on several threads while they are put are those the plain reader and writer give.
TEST_F(AirportDbStoreTest, RealFilesAreCachedAsThePlainWriterWritesThem) {
    for (const char* file : {"apt/multi32-test_apt.dat", "apt/EGLG-apt.dat"}) {
        SCOPED_TRACE(file);
        const fs::path apt = quorin::test::realData(file);
        {
            // The inner scope closes the store so that the cache is on disk before it is compared.
            auto db = open();
            db->loadAptCreateCache("Pack/", apt, true);
        }
        // The expected records are built with the wux path for the "Pack/" pack used by the load.
        const auto expected = plainRecords(apt, "Pack/wux.xml");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(cachedRecords(cache), expected);
        // Removing the cache lets the next file start from a newly created cache.
        fs::remove_all(cache);
    }
}

// A file whose records cannot fit into what is left of the map grows it once, with the same lines in the
// same order as when an attempt fails, and stores every record.
TEST_F(AirportDbStoreTest, RecordsLargerThanTheMapLeftGrowItOnce) {
    const fs::path apt = dir.path() / "apt.dat";
    std::string text = "I\n1000 Version\n";
    // 40 airports, L100 to L139, each named with 100 KiB of one letter and followed by one runway:
    // about 4 MiB in all.
    for (int i = 0; i < 40; ++i)
        text += "1 10 0 0 L" + std::to_string(100 + i) + " " + std::string(100 * 1024, static_cast<char>('a' + i % 26)) +
                "\n" + kRunway;
    quorin::test::writeText(apt, text);
    const auto expected = plainRecords(apt, "Pack/wux.xml");
    ASSERT_EQ(expected.size(), 40u);

    open().reset();
    // This fills all but about 1 MiB of the one-step map that a fresh cache has.
    reserveFiller(cache, AirportDb::kMapSizeStep - (1 << 20));   // some 1 MiB left for some 4 MiB of records
    auto db = open();
    const LogCapture log;
    db->loadAptCreateCache("Pack/", apt, true);
    db.reset();
    const std::vector<std::size_t> order =
        positions(log.text(), {"[airportdb:info] populating cache database...",
                               "[airportdb:debug] resized map size to 268435456", "[airportdb:info] updating apt timestamp...",
                               "[airportdb:info] Done loading airport data from apt file and generating cache for"});
    // All four lines must appear in this order, so the resize has to fall between populating the
    // records and writing the timestamp.
    EXPECT_EQ(std::count(order.begin(), order.end(), std::string::npos), 0) << log.text();
    EXPECT_EQ(log.count("resized map size"), 1u);
    EXPECT_EQ(cachedRecords(cache), expected);
    // The timestamp is written only once every record is stored.
    EXPECT_EQ(defaultEntries(cache).count(getAptTimestampKey(apt.string(), kDefAptFileMarkerPrefix)), 1u);
}

TEST_F(AirportDbStoreTest, AFailingBatchIsReportedAndStoresNothing) {
    const LogCapture log;
    auto db = open();
    // A 600-byte key is over LMDB's default key limit of 511 bytes, so the whole batch fails.
    // "def_airport:OK" is not kept either, and the next put can store it freshly.
    EXPECT_FALSE(db->putDbEntry({{"def_airport:OK", "1"}, {std::string(600, 'k'), "2"}}, 0));
    EXPECT_TRUE(log.contains("[airportdb:error] Unable to write to the airport cache: mdb_put"));
    EXPECT_TRUE(db->putDbEntry("def_airport:OK", "1", 0));
    // With MDB_NOOVERWRITE on an existing key, the put still reports success, and the value stays
    // "1", as checked after closing.
    EXPECT_TRUE(db->putDbEntry("def_airport:OK", "2", MDB_NOOVERWRITE));   // an existing key is no failure
    db.reset();
    EXPECT_EQ(dumpCache(cache).at("def_airport:OK"), "1");
}

TEST_F(AirportDbStoreTest, AnAptFileIsPublishedAndCachedWithItsTimeStamp) {
    const LogCapture log;
    const fs::path pack = dir.path() / "Custom Scenery" / "Pack";
    const fs::path apt = pack / "Earth nav data" / "apt.dat";
    // Putting wux.xml in the pack folder is what makes the airport report wux support with that
    // path.
    quorin::test::writeText(pack / "wux.xml", "<wux/>");
    // The 1302 icao_code row renames TEMP to BBBB, so the maps and the cache use BBBB and not
    // TEMP.
    quorin::test::writeText(apt, "I\n1000 Version\n1 10 0 0 AAAA Alpha\n" + kRunway + "1200\n1201 1 1 init 1\n"
                                 "1 20 0 0 TEMP Bravo\n1302 icao_code BBBB\n99\n");
    auto db = open();
    db->loadAptCreateCache(pack, apt, false);
    const auto custom = db->getCustomAirports();
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_TRUE(custom.at("AAAA")->isWuxSupported());
    EXPECT_EQ(custom.at("AAAA")->getWuxPath(), (pack / "wux.xml").string());
    EXPECT_TRUE(custom.count("BBBB"));
    EXPECT_TRUE(db->getDefaultAirports().empty());
    EXPECT_TRUE(log.contains("[airportdb:info] Loading airport data from apt file and generating cache " + apt.string()));
    EXPECT_TRUE(log.contains("[airportdb:info] populating cache database..."));
    EXPECT_TRUE(log.contains("[airportdb:info] updating apt timestamp..."));
    EXPECT_TRUE(log.contains("[airportdb:info] Done loading airport data from apt file and generating cache for " + apt.string()));
    db.reset();

    const auto entries = dumpCache(cache);
    // The timestamp value is the file's last write time in whole seconds, as decimal text.
    EXPECT_EQ(entries.at(getAptTimestampKey(apt.string(), "custom_apt:")), std::to_string(lastWriteSeconds(apt)));
    EXPECT_EQ(entries.count("custom_airport:AAAA"), 1u);
    EXPECT_EQ(entries.count("custom_airport:BBBB"), 1u);
    EXPECT_EQ(entries.count("custom_airport:TEMP"), 0u);
}

TEST_F(AirportDbStoreTest, AFileWhoseAirportsCannotBeStoredGetsNoTimeStamp) {
    const LogCapture log;
    const fs::path apt = dir.path() / "apt.dat";
    // TEMP's 600-character ICAO code gives a key too long to store, so the batch for this file
    // fails as a whole.
    quorin::test::writeText(apt, "1 10 0 0 TEMP Long\n1302 icao_code " + std::string(600, 'L') + "\n1 10 0 0 FINE Fine\n");
    auto db = open();
    db->loadAptCreateCache(dir.path(), apt, true);
    // Both airports still reach the default map even though none is cached.
    EXPECT_EQ(db->getDefaultAirports().size(), 2u);   // published all the same
    EXPECT_FALSE(log.contains("updating apt timestamp..."));
    db.reset();
    const auto entries = dumpCache(cache);
    EXPECT_EQ(entries.count(getAptTimestampKey(apt.string(), "def_apt:")), 0u);
    // FINE is missing from the cache too, so the failed batch stored nothing, and no timestamp
    // marks the file as cached.
    EXPECT_EQ(entries.count("def_airport:FINE"), 0u);
}

TEST_F(AirportDbStoreTest, UnreadableFileIsReportedWithoutTimeStamp) {
    const LogCapture log;
    auto db = open();
    // For a missing file, the loader warns, still logs the done line, and leaves the cache in its
    // fresh state.
    db->loadAptCreateCache("Custom Scenery/Missing/", dir.path() / "missing.dat", false);
    EXPECT_TRUE(log.contains("[airportdb:warn] Unable to read airport data for scenery Custom Scenery/Missing/"));
    EXPECT_TRUE(log.contains("Done loading airport data from apt file and generating cache for"));
    db.reset();
    EXPECT_EQ(dumpCache(cache), kFreshCache);
}

TEST_F(AirportDbStoreTest, ANewDefaultTimeStampReplacesThoseOfOtherPaths) {
    const fs::path first = dir.path() / "old" / "apt.dat";
    const fs::path second = dir.path() / "new" / "apt.dat";
    quorin::test::writeText(first, "1 10 0 0 AAAA Alpha\n");
    quorin::test::writeText(second, "1 10 0 0 AAAA Alpha\n");
    auto db = open();
    db->loadAptCreateCache(first.parent_path(), first, true);
    db->loadAptCreateCache(second.parent_path(), second, true);
    // The third load stores the same path as a custom file, which adds a custom_apt timestamp next
    // to the default one.
    db->loadAptCreateCache(second.parent_path(), second, false);
    db.reset();
    std::vector<std::string> stamps;
    for (const auto& [key, value] : dumpCache(cache))
        if (key.ends_with(":timestamp"))
            stamps.push_back(key);
    // Only the second path's default stamp remains, after its custom stamp in key order; the first
    // path's default stamp is gone.
    EXPECT_EQ(stamps, (std::vector<std::string>{getAptTimestampKey(second.string(), "custom_apt:"),
                                                getAptTimestampKey(second.string(), "def_apt:")}));
}
