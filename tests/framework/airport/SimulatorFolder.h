#pragma once
// A simulator folder laid out in a temporary directory for the loader tests: the default airports, a
// scenery pack list and custom packs, with the stand-in simulator rooted there and the plug-in's cache
// folder beside it.
#include "framework/airport/AirportDb.h"
#include "framework/airport/SceneryPacksIniFile.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <simctl/sim.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quorin::test {

class SimulatorFolder {
public:
    static constexpr const char* kDefaultPack = "Custom Scenery/Global Airports/";

    explicit SimulatorFolder(const std::string& rootName = "X-Plane 12") {
        simctl::reset();
        setRoot(rootName);
        std::filesystem::create_directories(cache);
    }

    // Points the stand-in simulator at another root folder under the temporary directory.
    void setRoot(const std::string& rootName) {
        root = dir.path() / rootName;
        std::filesystem::create_directories(root / "Custom Scenery");
        simctl::setSystemRoot(root);
    }

    std::filesystem::path packApt(const std::string& pack) const {
        return yarlo::SceneryPacksIniFile::getAptDatPath(root / pack);
    }
    void writePack(const std::string& pack, const std::string& aptDat) { writeText(packApt(pack), aptDat); }
    void copyPack(const std::string& pack, const std::filesystem::path& from) {
        std::filesystem::create_directories(packApt(pack).parent_path());
        std::filesystem::copy_file(from, packApt(pack), std::filesystem::copy_options::overwrite_existing);
    }
    void writePackList(const std::vector<std::string>& packs) {
        std::string text = "I\n1000 Version\nSCENERY\n\n";
        for (const std::string& pack : packs)
            text += "SCENERY_PACK " + pack + "\n";
        writeText(root / "Custom Scenery" / "scenery_packs.ini", text);
    }

    using RebuildHook = std::function<bool(lmdb::dbi&, lmdb::txn&)>;

    // A new database over the cache folder, started; `finished` counts its finished-loading signals.
    // `needsRebuild` is asked while the cache is opened, before the loader starts.
    std::unique_ptr<yarlo::AirportDb> start(RebuildHook needsRebuild = [](lmdb::dbi&, lmdb::txn&) { return false; }) {
        finished = 0;
        environment = std::make_shared<XpEnvironment>();
        auto db = std::make_unique<yarlo::AirportDb>(cache.string(), environment, [](lmdb::dbi&, lmdb::txn&) {},
                                                     std::move(needsRebuild),
                                                     [](const std::string&) { return false; }, kDefaultPack);
        db->init();
        db->finishedLoading.connect([this] { ++finished; });
        return db;
    }

    // Lets the loader go on to the custom packs and drives the frame updates until it has finished.
    bool finish(yarlo::AirportDb& db) {
        db.onSceneryLoaded();
        return waitUntil([&] {
            db.update();
            return finished > 0;
        });
    }

    // Every airport of both maps, described, keyed by map and code.
    static std::map<std::string, std::string> contents(const yarlo::AirportDb& db) {
        std::map<std::string, std::string> all;
        for (const auto& [icao, airport] : db.getDefaultAirports())
            all["default " + icao] = describe(*airport);
        for (const auto& [icao, airport] : db.getCustomAirports())
            all["custom " + icao] = describe(*airport);
        return all;
    }

    TempDir dir{"quorin-sim"};
    std::filesystem::path root;
    std::filesystem::path cache = dir.path() / "Quorin" / "db" / "apt";
    std::shared_ptr<XpEnvironment> environment;
    int finished = 0;
};

}  // namespace quorin::test
