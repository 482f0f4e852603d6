// The airport cache damaged where only writes look, or where only opening looks: the free-page tree's
// page, the meta page's pointer to it and its flags, the map size, and the headers of the main tree's
// overflow pages, which only a write reads. Each start after the damage runs in a child process (LMDB's
// own assertions end a process that meets such damage) with the apt.dat files touched, so that it
// writes; it serves every airport of the real files, and the start after it finds the cache whole.
// Where only a write can meet the damage, one start may be lost, never more.
#include "framework/airport/AirportDb.h"
#include "tests/framework/airport/CacheFaults.h"
#include "tests/framework/airport/LmdbDataFile.h"
#include "tests/framework/airport/SimulatorFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using quorin::test::ChildStart;
using quorin::test::LmdbDataFile;
using quorin::test::SimulatorFolder;
using quorin::test::startInChild;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPack = "Custom Scenery/Panshanger/";
constexpr const char* kDamaged = "[airportdb:error] airport cache is damaged (";
constexpr std::uint16_t kDirtyPage = 0x10;   // a page that the running write has copied already

// A change to the cache's data file.
using Damage = std::function<void(LmdbDataFile&)>;

class CacheWriteDamageTest : public ::testing::Test {
protected:
    // The default airports and a custom pack from the real files, indexed once: every case starts from
    // the same cache.
    static void SetUpTestSuite() {
        sim_ = new SimulatorFolder;
        sim_->copyPack(SimulatorFolder::kDefaultPack, quorin::test::realData("apt/multi32-test_apt.dat"));
        sim_->copyPack(kPack, quorin::test::realData("apt/EGLG-apt.dat"));
        sim_->writePackList({SimulatorFolder::kDefaultPack, kPack});
        auto db = sim_->start();
        ASSERT_TRUE(sim_->finish(*db));
        expected_ = new std::map<std::string, std::string>(SimulatorFolder::contents(*db));
        db.reset();
        clean_ = new LmdbDataFile(LmdbDataFile::read(dataFile()));
        for (const char* pack : {SimulatorFolder::kDefaultPack, kPack})
            cachedTimes_[pack] = fs::last_write_time(sim_->packApt(pack));
    }
    static void TearDownTestSuite() {
        delete clean_;
        delete expected_;
        delete sim_;
    }
    void SetUp() override {
        ASSERT_EQ(expected().size(), 32u + 1u);
        // A write reuses free pages: the tree that lists them has a page.
        ASSERT_NE(clean().freeRoot(), ~std::uint64_t{0});
    }

    static SimulatorFolder& sim() { return *sim_; }
    static const std::map<std::string, std::string>& expected() { return *expected_; }
    static const LmdbDataFile& clean() { return *clean_; }
    static fs::path dataFile() { return sim().cache / "data.mdb"; }

    // The clean cache, damaged, with the apt.dat files changed since it was written: the loader writes
    // their airports again (the custom ones after clearing them).
    static void damageCleanCache(const Damage& damage, bool defaultChanged = true) {
        fs::remove_all(sim().cache);
        fs::create_directories(sim().cache);
        LmdbDataFile file = clean();
        damage(file);
        file.write(dataFile());
        ++touches_;
        for (const char* pack : {SimulatorFolder::kDefaultPack, kPack})
            fs::last_write_time(sim().packApt(pack), cachedTimes_.at(pack) + std::chrono::seconds(touches_));
        if (!defaultChanged)
            fs::last_write_time(sim().packApt(SimulatorFolder::kDefaultPack), cachedTimes_.at(SimulatorFolder::kDefaultPack));
    }

    // The start after the damage serves every airport, the one after it reads them all from the cache.
    // `reason`: what the first start says it found; nothing when the damage lies where nothing looks.
    static ChildStart expectServedAtOnce(const char* reason) {
        const ChildStart first = startInChild(sim(), expected());
        EXPECT_TRUE(first.servedAll) << first << "\n" << first.log;
        if (reason)
            EXPECT_NE(first.log.find(reason), std::string::npos) << first.log;
        else
            EXPECT_EQ(first.log.find(kDamaged), std::string::npos) << first.log;
        expectWholeCache();
        return first;
    }

    static void expectWholeCache() {
        const ChildStart next = startInChild(sim(), expected());
        EXPECT_TRUE(next.servedAll) << next << "\n" << next.log;
        EXPECT_NE(next.log.find("loading default airports from cache..."), std::string::npos) << next.log;
        EXPECT_NE(next.log.find("loading custom airports from cache..."), std::string::npos) << next.log;
        EXPECT_EQ(next.log.find("Loading airport data from apt file"), std::string::npos) << next.log;
    }

private:
    static SimulatorFolder* sim_;
    static std::map<std::string, std::string>* expected_;
    static LmdbDataFile* clean_;
    static std::map<std::string, fs::file_time_type> cachedTimes_;   // of the apt.dat files in the clean cache
    static int touches_;
};

SimulatorFolder* CacheWriteDamageTest::sim_ = nullptr;
std::map<std::string, std::string>* CacheWriteDamageTest::expected_ = nullptr;
LmdbDataFile* CacheWriteDamageTest::clean_ = nullptr;
std::map<std::string, fs::file_time_type> CacheWriteDamageTest::cachedTimes_;
int CacheWriteDamageTest::touches_ = 0;

std::string freeTreePage(const LmdbDataFile& file) {
    return "the free-page tree: page " + std::to_string(file.freeRoot()) + " ";
}

}  // namespace

// Bytes of the free-page tree's page header: its number (0-7), 2 bytes unused by such pages (8-9), its
// flags (10-11), the lower (12-13) and upper (14-15) bound of its free space. Among them the cases that
// made LMDB abort (the bounds), fault (a page flagged as copied already is written in place) or fail
// the write (a page of the wrong kind) at every start.
TEST_F(CacheWriteDamageTest, FreePageTreePageHeader) {
    struct Case {
        std::size_t offset;
        bool set;   // the byte becomes `bits`; otherwise `bits` are flipped
        std::uint8_t bits;
        bool found;   // false: nothing reads these bytes, nothing is lost
    };
    const Case cases[] = {
        {0, false, 0x01, true},  {7, false, 0x80, true},  {8, false, 0xFF, false}, {10, true, 0x00, true},
        {10, true, 0x01, true},  {10, false, 0x01, true}, {10, false, 0x10, true}, {11, false, 0x40, true},
        {12, false, 0x02, true}, {12, false, 0x04, true}, {12, true, 0x00, true},  {13, false, 0x0F, true},
        {13, false, 0xFF, true}, {14, false, 0x01, true}, {14, false, 0x08, true}, {15, false, 0x0F, true},
        {15, false, 0x10, true}, {15, true, 0x00, true},  {15, false, 0xFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "byte " << c.offset << (c.set ? " set to " : " flipped by ") << std::hex
                                          << "0x" << int(c.bits));
        damageCleanCache([&](LmdbDataFile& file) {
            char& byte = file.bytes[file.page(file.freeRoot()) + c.offset];
            byte = static_cast<char>(c.set ? c.bits : static_cast<std::uint8_t>(byte) ^ c.bits);
        });
        const std::string reason = std::string(kDamaged) + freeTreePage(clean());
        expectServedAtOnce(c.found ? reason.c_str() : nullptr);
    }
}

// The whole page lost, or written in part: a torn write leaves some of its 512-byte sectors new and the
// others as they were, or never written.
TEST_F(CacheWriteDamageTest, FreePageTreePageZeroedOrTorn) {
    const auto fill = [](std::size_t from, std::size_t bytes, char with) {
        return [=](LmdbDataFile& file) {
            const std::size_t page = file.page(file.freeRoot());
            std::fill_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(page + from), bytes, with);
        };
    };
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"zeroed", fill(0, 4096, '\0')},
        {"first sector zeroed", fill(0, 512, '\0')},
        {"last sector zeroed", fill(4096 - 512, 512, '\0')},
        {"all but the first sector zeroed", fill(512, 4096 - 512, '\0')},
        {"second half all ones", fill(2048, 2048, '\xFF')},
        {"first half from the tree's previous page",
         [](LmdbDataFile& file) {
             std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(file.page(file.olderFreeRoot())), 2048,
                         file.bytes.begin() + static_cast<std::ptrdiff_t>(file.page(file.freeRoot())));
         }},
    };
    ASSERT_EQ(clean().pageSize(), 4096u);
    ASSERT_NE(clean().olderFreeRoot(), clean().freeRoot());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        damageCleanCache(c.damage);
        expectServedAtOnce((std::string(kDamaged) + freeTreePage(clean())).c_str());
    }
}

// The lists in the free-page tree's page: a page of them that is in use, listed twice, out of order or
// past the end, a length larger than the list, the ids of the transactions that freed them out of order
// or newer than the environment. A write would take pages in use for new ones.
TEST_F(CacheWriteDamageTest, FreePageTreeLists) {
    ASSERT_EQ(clean().freeTreeDepth(), 1u);
    ASSERT_GE(clean().freeLists().size(), 2u);
    const auto first = [](const LmdbDataFile& file) { return file.freeLists().front(); };
    const auto second = [](const LmdbDataFile& file) { return file.freeLists()[1]; };
    const struct {
        const char* what;
        Damage damage;
        const char* reason;
    } cases[] = {
        {"a listed page in use", [&](LmdbDataFile& f) { f.set(first(f).list + 8, f.mainRoot()); }, "is already one of the main tree"},
        {"a page listed twice",
         [&](LmdbDataFile& f) { f.set(second(f).list + 8, f.get<std::uint64_t>(first(f).list + 8)); },
         "is already one of the free-page tree"},
        {"two pages out of order",
         [&](LmdbDataFile& f) {
             const std::uint64_t a = f.get<std::uint64_t>(first(f).list + 8), b = f.get<std::uint64_t>(first(f).list + 16);
             f.set(first(f).list + 8, b);
             f.set(first(f).list + 16, a);
         },
         "is out of order at page"},
        {"a page past the end", [&](LmdbDataFile& f) { f.set(first(f).list + 8, f.lastPage() + 1); }, "is not among the pages in use"},
        {"a length larger than the list",
         [&](LmdbDataFile& f) { f.set(first(f).list, f.get<std::uint64_t>(first(f).list) + 1); },
         "pages in"},
        {"freed by transactions out of order",
         [&](LmdbDataFile& f) { f.set(second(f).key, f.get<std::uint64_t>(first(f).key)); },
         "comes after that of"},
        {"freed by a transaction newer than the environment",
         [&](LmdbDataFile& f) { f.set(second(f).key, std::uint64_t{1} << 33); },
         "is newer than the environment's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        damageCleanCache(c.damage);
        const ChildStart first = expectServedAtOnce((std::string(kDamaged) + "the free-page tree: ").c_str());
        EXPECT_NE(first.log.find(c.reason), std::string::npos) << first.log;
    }
}

// The current meta page's pointer to the free-page tree names another page: a meta page, the main tree's
// root, a leaf and an overflow page of it, the tree's page as the previous transaction left it (a free
// page now, whose lists name pages in use), the last page, pages past the end.
TEST_F(CacheWriteDamageTest, FreeDatabaseRootPointingAtAWrongPage) {
    const LmdbDataFile& file = clean();
    const std::vector<std::uint64_t> overflow = file.overflowPages();
    ASSERT_FALSE(overflow.empty());
    const std::uint64_t wrong[] = {0,
                                   1,
                                   file.mainRoot(),
                                   file.mainLeaves().front(),
                                   overflow.front(),
                                   file.olderFreeRoot(),
                                   file.lastPage(),
                                   file.lastPage() + 1,
                                   std::uint64_t{1} << 40};
    for (const std::uint64_t page : wrong) {
        SCOPED_TRACE(::testing::Message() << "page " << page);
        ASSERT_NE(page, file.freeRoot());
        damageCleanCache([&](LmdbDataFile& damaged) { damaged.set(damaged.freeRootAt(damaged.meta()), page); });
        expectServedAtOnce(kDamaged);
    }
}

// A flipped bit of the current meta page's map size: LMDB maps what it says (at least the pages in use),
// when it can. A map larger than the address space stopped every start until the folder was deleted by
// hand.
TEST_F(CacheWriteDamageTest, MapSizeDamaged) {
    const struct {
        int bit;
        bool unmappable;
    } cases[] = {{0, false}, {27, false}, {40, false}, {47, true}, {63, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bit " << c.bit);
        damageCleanCache([&](LmdbDataFile& file) {
            file.set(file.mapSizeAt(), file.get<std::uint64_t>(file.mapSizeAt()) ^ (std::uint64_t{1} << c.bit));
        });
        const ChildStart first = startInChild(sim(), expected());
        EXPECT_TRUE(first.servedAll) << first << "\n" << first.log;
        if (c.unmappable) {
            EXPECT_NE(first.log.find("[airportdb:warn] db files are unusable (mdb_env_open: "), std::string::npos)
                << first.log;
        }
        expectWholeCache();
    }
}

// Damage that appears while the database runs, after the cache was opened: the first write meets it and
// LMDB fails the write as damaged. The emptying of the cache at its opening, the write of the default
// records and the clearing of the custom ones each discard the whole cache and make it again in the same
// start.
TEST_F(CacheWriteDamageTest, WriteThatFindsDamageRebuildsTheCacheAtOnce) {
    // Written into the data file that the database has open: LMDB sees the file's pages in its map.
    const auto damageOpenFile = [](const Damage& damage) {
        LmdbDataFile file = LmdbDataFile::read(dataFile());
        damage(file);
        const int fd = ::open(dataFile().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, file.bytes.data(), file.bytes.size(), 0), static_cast<ssize_t>(file.bytes.size()));
        ::close(fd);
    };
    const Damage zeroFreeTreePage = [](LmdbDataFile& file) {
        std::fill_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(file.page(file.freeRoot())), file.pageSize(), '\0');
    };
    const Damage freeRootPastTheEnd = [](LmdbDataFile& file) {
        file.set(file.freeRootAt(file.meta()), file.lastPage() + 10);
    };
    // Asked whether the opened cache must be emptied, or once the loader waits for the scenery.
    const auto atOpening = [&](const Damage& damage, bool emptyIt) {
        return quorin::test::StartHooks{[&, damage, emptyIt](lmdb::dbi&, lmdb::txn&) {
                                            damageOpenFile(damage);
                                            return emptyIt;
                                        },
                                        {}};
    };
    const auto whileWaiting = [&](const Damage& damage) {
        return quorin::test::StartHooks{[](lmdb::dbi&, lmdb::txn&) { return false; }, [&, damage] { damageOpenFile(damage); }};
    };
    const struct {
        const char* what;
        quorin::test::StartHooks hooks;
        bool defaultChanged;
        const char* reason;
    } cases[] = {
        {"free-page tree's page zeroed before the default records are written", atOpening(zeroFreeTreePage, false),
         true, "mdb_put: MDB_CORRUPTED"},
        {"free-page tree's root past the end before the default records are written",
         atOpening(freeRootPastTheEnd, false), true, "mdb_put: MDB_PAGE_NOTFOUND"},
        {"free-page tree's page zeroed before the cache is emptied for a new format", atOpening(zeroFreeTreePage, true),
         true, "mdb_put: MDB_CORRUPTED"},
        {"free-page tree's page zeroed before the custom records are cleared", whileWaiting(zeroFreeTreePage), false,
         "mdb_cursor_del: MDB_CORRUPTED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        damageCleanCache([](LmdbDataFile&) {}, c.defaultChanged);
        const ChildStart first = startInChild(sim(), expected(), c.hooks);
        EXPECT_TRUE(first.servedAll) << first << "\n" << first.log;
        EXPECT_NE(first.log.find(std::string(kDamaged) + c.reason), std::string::npos) << first.log;
        expectWholeCache();
    }
}

// The header of a record's first overflow page, which no read of the record looks at and a write that
// replaces or deletes the record trusts: its number, its flags and the length of its run are found when
// the cache is opened.
TEST_F(CacheWriteDamageTest, OverflowRunHeadersFoundAtOpening) {
    const std::vector<std::uint64_t> overflow = clean().overflowPages();
    ASSERT_FALSE(overflow.empty());
    const auto eachRun = [&](const std::function<void(LmdbDataFile&, std::size_t)>& damage) {
        return [&, damage](LmdbDataFile& file) {
            for (const std::uint64_t page : overflow)
                damage(file, file.page(page));
        };
    };
    const struct {
        const char* what;
        Damage damage;
        const char* reason;
    } cases[] = {
        {"flagged as copied already",
         eachRun([](LmdbDataFile& file, std::size_t at) {
             file.set(at + 10, static_cast<std::uint16_t>(file.get<std::uint16_t>(at + 10) | kDirtyPage));
         }),
         "no first page of a run of overflow pages"},
        {"numbered as another page",
         eachRun([](LmdbDataFile& file, std::size_t at) { file.set(at, file.get<std::uint64_t>(at) ^ 1); }),
         "no first page of a run of overflow pages"},
        {"a run one page shorter than its record needs",
         eachRun([](LmdbDataFile& file, std::size_t at) { file.set(at + 12, file.get<std::uint32_t>(at + 12) - 1); }),
         "is too short for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        damageCleanCache(c.damage);
        const ChildStart first = expectServedAtOnce((std::string(kDamaged) + "the main tree: ").c_str());
        EXPECT_NE(first.log.find(c.reason), std::string::npos) << first.log;
    }
}

// Damage that no read meets and the walk does not look at: the flags of the free-page tree's record in the
// meta page, read only when a write opens that tree. Flagged as holding duplicates, LMDB aborts in the
// write; the start after it finds that the last run ended inside a write and makes the cache anew. One
// start is lost, not every start.
TEST_F(CacheWriteDamageTest, DamageMetOnlyByAWriteCostsOneStart) {
    constexpr std::uint16_t kDuplicates = 0x04;
    damageCleanCache([](LmdbDataFile& file) {
        const auto flags = file.get<std::uint16_t>(file.freeFlagsAt());
        file.set(file.freeFlagsAt(), static_cast<std::uint16_t>(flags | kDuplicates));
    });
    const ChildStart lost = startInChild(sim(), expected());
    EXPECT_FALSE(lost.ended) << "the damage was not met by a write: " << lost << "\n" << lost.log;
    const ChildStart next = startInChild(sim(), expected());
    EXPECT_TRUE(next.servedAll) << next << "\n" << next.log;
    EXPECT_NE(next.log.find(std::string(kDamaged) + "the last run ended while writing it)"), std::string::npos)
        << next.log;
    expectWholeCache();
}
