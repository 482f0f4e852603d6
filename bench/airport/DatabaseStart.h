#pragma once
// The airport database started over a cache folder as the plug-in starts it, for the benchmarks: with
// the default airports in "Custom Scenery/Global Airports/" under the simulator root.
#include "framework/airport/AirportDb.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace quorin::bench {

inline constexpr const char* kDefaultPack = "Custom Scenery/Global Airports/";

// Opened and its loader started; the folder is made when it is missing.
inline std::unique_ptr<yarlo::AirportDb> startDb(const std::filesystem::path& cache,
                                                 const std::shared_ptr<XpEnvironment>& environment) {
    std::filesystem::create_directories(cache);
    auto db = std::make_unique<yarlo::AirportDb>(cache.string(), environment, nullptr, nullptr, nullptr, kDefaultPack);
    db->init();
    return db;
}

// A whole start: both loads, then the frame update that joins the loader.
inline std::unique_ptr<yarlo::AirportDb> loadDb(const std::filesystem::path& cache,
                                                const std::shared_ptr<XpEnvironment>& environment) {
    auto db = startDb(cache, environment);
    bool finished = false;
    db->finishedLoading.connect([&] { finished = true; });
    db->onSceneryLoaded();
    while (!finished) {
        db->update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return db;
}

}  // namespace quorin::bench
