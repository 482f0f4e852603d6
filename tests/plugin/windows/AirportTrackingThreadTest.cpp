// The nearest airport followed over the real scenery files while the airport database loads on its
// thread: the movement gate, the hand-over to the camera and the stores, and a flight from
// Panshanger (a custom scenery pack) to Wattisham (default scenery).
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Presets.h"
#include "plugin/windows/AirportTracker.h"
#include "tests/framework/airport/SimulatorFolder.h"
#include "tests/support/FileOpens.h"

#include <XPLMGraphics.h>
#include <simctl/camera.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/navigation.h>
#include <simctl/sim.h>
#include <simctl/terrain.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace quorin;
using quorin::test::SimulatorFolder;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPanshangerPack = "Custom Scenery/Panshanger/";

// Panshanger as its pack gives it, and Wattisham as the default scenery gives it.
constexpr double kEglgLatitude = 51.80347279, kEglgLongitude = -0.16433698;
constexpr double kEguwLatitude = 52.127027778, kEguwLongitude = 0.955413889;

void placeAt(double latitude, double longitude) {
    simctl::setDouble("sim/flightmodel/position/latitude", latitude);
    simctl::setDouble("sim/flightmodel/position/longitude", longitude);
}

glm::dvec3 local(double latitude, double longitude, double altitude) {
    glm::dvec3 p;
    XPLMWorldToLocal(latitude, longitude, altitude, &p.x, &p.y, &p.z);
    return p;
}

// The real default airports, with Panshanger's airport rows appended, so that the same ident
// exists in the default scenery and in a custom pack.
std::string defaultAirportsWithPanshanger() {
    std::string all = test::readText(test::realData("apt/multi32-test_apt.dat"));
    all.erase(all.rfind("99"));
    const std::string eglg = test::readText(test::realData("apt/EGLG-apt.dat"));
    const auto from = eglg.find("1    249 1 0 EGLG");
    return all + eglg.substr(from);
}

class AirportTracking : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(sim.root / "Resources" / "plugins" / "Quorin" / "lin_x64");
        const auto id = simctl::addPlugin(
            {"Quorin", (sim.root / "Resources/plugins/Quorin/lin_x64/Quorin.xpl").string(), "tolvane.plugin.quorin", ""});
        simctl::setCurrentPlugin(id);
        simctl::setLocalReference(51.95, 0.4);
        // No terrain: views stand on the airport's elevation.
        simctl::setTerrain([](double, double) { return std::optional<double>(); });
        placeAt(0.0, 0.0);
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_shared<Camera>(environment);
        presets = std::make_shared<Presets>(sim.dir.path() / "shipped", sim.dir.path() / "user");
        cinema = std::make_shared<CinemaPresets>(sim.dir.path() / "cinema");
    }

    void TearDown() override {
        tracker.reset();
        airportDb.reset();
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    // Starts the database over the folder and waits until its loader has read the default airports;
    // it then waits for the scenery-loaded message before it reads the custom packs.
    void startDatabase(const std::string& awaitedDefault) {
        airportDb = std::make_shared<yarlo::AirportDb>(
            sim.cache.string(), environment, [](lmdb::dbi&, lmdb::txn&) {}, [](lmdb::dbi&, lmdb::txn&) { return false; },
            [](const std::string&) { return false; }, SimulatorFolder::kDefaultPack);
        airportDb->init();
        airportDb->finishedLoading.connect([this] { ++finished; });
        if (!awaitedDefault.empty()) {
            ASSERT_TRUE(test::waitUntil([&] { return airportDb->getDefaultAirports().count(awaitedDefault) > 0; }));
        }
        tracker = std::make_unique<AirportTracker>(airportDb, camera, presets, cinema, sim.root, [this] { ++menuChanges; });
    }

    // The scenery-loaded message, then frames until the database has finished.
    void finishLoading() {
        airportDb->onSceneryLoaded();
        ASSERT_TRUE(test::waitUntil([&] {
            airportDb->update();
            return finished > 0;
        }));
    }

    std::vector<std::string> worldList() const { return presets->getJson().at("World").get<std::vector<std::string>>(); }

    // The aircraft at a place, and the tracking step of that frame.
    void trackAt(double latitude, double longitude) {
        placeAt(latitude, longitude);
        tracker->update();
    }

    // The 32 real default airports alone.
    void useDefaultAirports() {
        sim.copyPack(SimulatorFolder::kDefaultPack, test::realData("apt/multi32-test_apt.dat"));
        sim.writePackList({SimulatorFolder::kDefaultPack});
    }
    // The default airports with Panshanger among them, and Panshanger's own custom pack.
    void usePanshangerPack() {
        sim.writePack(SimulatorFolder::kDefaultPack, defaultAirportsWithPanshanger());
        sim.copyPack(kPanshangerPack, test::realData("apt/EGLG-apt.dat"));
        sim.writePackList({SimulatorFolder::kDefaultPack, kPanshangerPack});
    }

    // The airport's reference point in the local frame, `height` metres above its elevation, from the
    // single-precision position the camera is given.
    static glm::dvec3 referenceOf(const yarlo::Airport& airport, double height = 0.0) {
        return local(static_cast<float>(airport.getLatitude()), static_cast<float>(airport.getLongitude()),
                     static_cast<float>(airport.getElevation()) + height);
    }

    SimulatorFolder sim;
    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinema;
    std::shared_ptr<yarlo::AirportDb> airportDb;
    std::unique_ptr<AirportTracker> tracker;
    int finished = 0;
    int menuChanges = 0;
};

}  // namespace

TEST_F(AirportTracking, LooksUpOnTheFirstFrameAndAfterEachMoveOfOneTenthDegree) {
    // While loading, every lookup asks the simulator's nav aids: one query per lookup.
    startDatabase("");
    simctl::setRecording(true);
    struct Move {
        double latitude, longitude;
        bool looksUp;
    };
    const Move moves[] = {
        {0.0, 0.0, true},          // the first frame, wherever the aircraft is
        {0.0, 0.0, false},
        {0.0999, 0.0, false},
        {0.1, 0.0, true},          // 0.1 x 0.1 is the threshold itself
        {0.18, 0.06, false},       // 0.08 and 0.06: 0.01 in doubles, just below
        {0.2, 0.0, true},          // measured from the last lookup, not the last frame
        {0.2, -0.1, true},
        {0.25, -0.15, false},
    };
    std::size_t lookups = 0;
    for (const Move& move : moves) {
        trackAt(move.latitude, move.longitude);
        const std::size_t now = simctl::countCalls("XPLMFindNavAid");
        EXPECT_EQ(now - lookups, move.looksUp ? 1u : 0u) << move.latitude << ", " << move.longitude;
        lookups = now;
    }
    // No airport anywhere: nothing was taken over.
    EXPECT_EQ(menuChanges, 0);
    EXPECT_EQ(tracker->getCurrentAirportIcao(), "");
}

TEST_F(AirportTracking, RunwayEndsBecomeWorldViewsInFileOrder) {
    useDefaultAirports();
    startDatabase("KBJC");
    finishLoading();
    struct Case {
        const char* icao;
        double latitude, longitude;
        std::vector<std::string> world;
    };
    const Case cases[] = {
        {"KBJC", 39.908805556, -105.117194444, {"Tower", "RWY12L", "RWY30R", "RWY12R", "RWY30L", "RWY03", "RWY21"}},
        {"EGUW", kEguwLatitude, kEguwLongitude, {"Tower", "RWY05", "RWY23"}},
        {"LELL", 41.5209, 2.1050, {"Tower", "RWY13", "RWY31"}},
    };
    int expectedChanges = 0;
    for (const Case& c : cases) {
        trackAt(c.latitude, c.longitude);
        EXPECT_EQ(tracker->getCurrentAirportIcao(), c.icao);
        EXPECT_FALSE(tracker->isCurrentAirportCustom());
        EXPECT_EQ(worldList(), c.world) << c.icao;
        EXPECT_EQ(menuChanges, ++expectedChanges) << c.icao;
    }
    // Back at Wattisham after a lookup within the same airport: nothing is handed over again.
    trackAt(kEguwLatitude, kEguwLongitude);
    trackAt(kEguwLatitude + 0.1, kEguwLongitude);
    EXPECT_EQ(menuChanges, expectedChanges + 1);
}

TEST_F(AirportTracking, FlightFromACustomPackToADefaultAirport) {
    usePanshangerPack();
    // A view saved in the pack's own presets folder for Panshanger.
    test::writeText(sim.root / kPanshangerPack / "Quorin" / "presets" / "EGLG" / "Overhead.json",
                    R"({"x":10,"y":300,"z":-20,"heading":90,"pitch":-80,"roll":0,"zoom":1,"viewType":"fixed"})");
    simctl::addNavAid({xplm_Nav_Airport, static_cast<float>(kEglgLatitude), static_cast<float>(kEglgLongitude), 0.0f,
                       0, 0.0f, "EGLG", "Panshanger"});
    simctl::addNavAid({xplm_Nav_Airport, static_cast<float>(kEguwLatitude), static_cast<float>(kEguwLongitude), 0.0f,
                       0, 0.0f, "EGUW", "Wattisham"});

    // Parked at Panshanger while only the default airports are in: the default airport of that ident.
    startDatabase("EGLG");
    trackAt(51.8010, -0.1580);
    EXPECT_EQ(tracker->getCurrentAirportIcao(), "EGLG");
    EXPECT_FALSE(tracker->isCurrentAirportCustom());
    EXPECT_EQ(worldList(), (std::vector<std::string>{"Tower", "RWY11", "RWY29"}));
    EXPECT_EQ(menuChanges, 1);

    // The database finishes while the aircraft stands still: the pack's airport is taken over, with
    // its presets folder.
    finishLoading();
    tracker->update();
    EXPECT_TRUE(tracker->isCurrentAirportCustom());
    EXPECT_EQ(worldList(), (std::vector<std::string>{"Tower", "RWY11", "RWY29", "Overhead"}));
    EXPECT_EQ(menuChanges, 2);
    EXPECT_EQ(AirportTracker::customPresetsFolder(sim.root, airportDb->getAirport("EGLG")->getWuxPath()),
              sim.root / kPanshangerPack / "Quorin" / "presets");
    const auto overhead = presets->getViewPoint(ViewingMode::world, "Overhead", "", "EGLG");
    ASSERT_TRUE(overhead);
    EXPECT_EQ(overhead->y, 300.0f);

    // Fly east-north-east to Wattisham, frame by frame; the handover happens once, on the way.
    const int frames = 400;
    std::vector<std::string> seen{tracker->getCurrentAirportIcao()};
    for (int i = 1; i <= frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        trackAt(51.8010 + t * (kEguwLatitude - 51.8010), -0.1580 + t * (kEguwLongitude + 0.1580));
        if (tracker->getCurrentAirportIcao() != seen.back())
            seen.push_back(tracker->getCurrentAirportIcao());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"EGLG", "EGUW"}));
    EXPECT_EQ(menuChanges, 3);
    EXPECT_FALSE(tracker->isCurrentAirportCustom());
    EXPECT_EQ(worldList(), (std::vector<std::string>{"Tower", "RWY05", "RWY23"}));
    EXPECT_FALSE(presets->getViewPoint(ViewingMode::world, "Overhead", "", "EGUW"));

    // The camera places Wattisham's views from the file's positions, relative to its reference point.
    const auto eguw = airportDb->getAirport("EGUW");
    const glm::dvec3 reference = referenceOf(*eguw);
    // The tower row gives its height in feet.
    const auto tower = camera->generateWorldViewPoint("Tower");
    const glm::dvec3 towerAt = local(52.12361858, 0.95804947, eguw->getElevation() + 29.53 * 0.3048) - reference;
    EXPECT_NEAR(tower->x, towerAt.x, 1.0);
    EXPECT_NEAR(tower->y, towerAt.y, 1.0);
    EXPECT_NEAR(tower->z, towerAt.z, 1.0);
    struct RunwayEnd {
        const char* name;
        double latitude, longitude;
    };
    for (const RunwayEnd& end : {RunwayEnd{"RWY05", 52.11973655, 0.94232453}, RunwayEnd{"RWY23", 52.13431100, 0.96853100}}) {
        const auto view = camera->generateWorldViewPoint(end.name);
        const glm::dvec3 endAt = local(end.latitude, end.longitude, eguw->getElevation()) - reference;
        // 30 m to the side of the runway end, 2 m up.
        EXPECT_NEAR(std::hypot(view->x - endAt.x, view->z - endAt.z), 30.0, 1.0) << end.name;
        EXPECT_NEAR(view->y - endAt.y, 2.0, 1.0) << end.name;
    }

    // A recorded key frame is relative to the new airport: the simulator's camera at the tower.
    const glm::dvec3 towerLocal = local(52.12361858, 0.95804947, eguw->getElevation() + 29.53 * 0.3048);
    simctl::setSimulatorCamera({static_cast<float>(towerLocal.x), static_cast<float>(towerLocal.y),
                                static_cast<float>(towerLocal.z), 0.0f, 0.0f, 0.0f, 1.0f});
    simctl::frame();
    ASSERT_TRUE(cinema->saveViewPoint(1));
    const auto keyFrame = nlohmann::json::parse(test::readText(cinema->getTargetDir(false) / "cinema1-1.json"));
    EXPECT_NEAR(keyFrame.at("x").get<double>(), towerAt.x, 1.0);
    EXPECT_NEAR(keyFrame.at("z").get<double>(), towerAt.z, 1.0);
}

// A hand-over that cannot be completed (the custom pack's presets folder of the airport cannot be
// examined: a symbolic-link loop) changes nothing: the airport before stays whole with its views,
// tower, recording origin and menu, the failure is logged once, and the next tracking step tries
// again without the aircraft moving.
TEST_F(AirportTracking, AFailedHandOverKeepsThePreviousAirportWholeAndIsTriedAgain) {
    test::LogCapture log;
    usePanshangerPack();
    const fs::path loop = sim.root / kPanshangerPack / "Quorin" / "presets" / "EGLG";
    fs::create_directories(loop.parent_path());
    fs::create_directory_symlink("EGLG", loop);
    startDatabase("EGUW");
    finishLoading();

    trackAt(kEguwLatitude, kEguwLongitude);
    ASSERT_EQ(tracker->getCurrentAirportIcao(), "EGUW");
    const auto eguwTower = camera->generateWorldViewPoint("Tower");
    const auto eguwRunway = camera->generateWorldViewPoint("RWY05");
    const auto sameView = [](const std::shared_ptr<ViewPoint>& a, const std::shared_ptr<ViewPoint>& b) {
        return a->x == b->x && a->y == b->y && a->z == b->z;
    };

    placeAt(51.8010, -0.1580);   // parked at Panshanger
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        EXPECT_NO_THROW(tracker->update());
        EXPECT_EQ(tracker->getCurrentAirportIcao(), "EGUW");
        EXPECT_FALSE(tracker->isCurrentAirportCustom());
        EXPECT_EQ(worldList(), (std::vector<std::string>{"Tower", "RWY05", "RWY23"}));
        EXPECT_EQ(menuChanges, 1);
        EXPECT_TRUE(sameView(camera->generateWorldViewPoint("Tower"), eguwTower));
        EXPECT_TRUE(sameView(camera->generateWorldViewPoint("RWY05"), eguwRunway));
        EXPECT_EQ(camera->generateWorldViewPoint("RWY11")->x, 0.0f) << "no runway of the new airport";
    }
    EXPECT_EQ(log.count("Cannot take over the airport EGLG"), 1u) << "logged once";
    EXPECT_EQ(log.count("Too many levels of symbolic links"), 1u);

    // The recorder still measures from Wattisham: a key frame at its reference point is at 0.
    const auto eguw = airportDb->getAirport("EGUW");
    const glm::dvec3 eguwReference = referenceOf(*eguw);
    simctl::setSimulatorCamera({static_cast<float>(eguwReference.x), static_cast<float>(eguwReference.y),
                                static_cast<float>(eguwReference.z), 0.0f, 0.0f, 0.0f, 1.0f});
    simctl::frame();
    ASSERT_TRUE(cinema->saveViewPoint(1));
    const auto keyFrame = nlohmann::json::parse(test::readText(cinema->getTargetDir(false) / "cinema1-1.json"));
    EXPECT_NEAR(keyFrame.at("x").get<double>(), 0.0, 1.0);
    EXPECT_NEAR(keyFrame.at("z").get<double>(), 0.0, 1.0);

    // Once the folder can be read, the next try takes Panshanger over, whole.
    fs::remove(loop);
    simctl::advance(AirportTracker::kRetryInterval);
    tracker->update();
    EXPECT_EQ(tracker->getCurrentAirportIcao(), "EGLG");
    EXPECT_TRUE(tracker->isCurrentAirportCustom());
    EXPECT_EQ(worldList(), (std::vector<std::string>{"Tower", "RWY11", "RWY29"}));
    EXPECT_EQ(menuChanges, 2);
    const auto eglg = airportDb->getAirport("EGLG");
    const glm::dvec3 towerAt = local(51.79895459, -0.15434952, eglg->getElevation() + 6.56 * 0.3048) -
                               referenceOf(*eglg);
    const auto tower = camera->generateWorldViewPoint("Tower");
    EXPECT_NEAR(tower->x, towerAt.x, 1.0);
    EXPECT_NEAR(tower->z, towerAt.z, 1.0);
    EXPECT_EQ(log.count("Cannot take over the airport"), 1u);
}

// While a hand-over keeps failing, the pack's folder is read again after each move of 0.1 degree or
// once a second where the aircraft stands, not every frame.
TEST_F(AirportTracking, AFailedHandOverIsTriedAgainAfterAMoveOrASecond) {
    test::LogCapture log;
    usePanshangerPack();
    // A readable sequence duration, and a key frame whose status cannot be read.
    const fs::path sequences = sim.root / kPanshangerPack / "Quorin" / "presets" / "EGLG";
    fs::create_directories(sequences);
    test::writeText(sequences / "cinema1-data.json", R"({"duration": 4.0})");
    fs::create_symlink("cinema1-1.json", sequences / "cinema1-1.json");
    startDatabase("EGUW");
    finishLoading();
    trackAt(kEguwLatitude, kEguwLongitude);
    ASSERT_EQ(tracker->getCurrentAirportIcao(), "EGUW");

    test::FileOpens opens({sequences});
    // Frames of 1/60 s, each placing the aircraft `step` degrees north of Panshanger's apron on every
    // other frame; the tries counted by the openings of the sequence's duration file.
    const auto triesOver = [&](int frames, double step) {
        for (int i = 0; i < frames; ++i) {
            simctl::frame();
            trackAt(51.8010 + (i % 2 == 0 ? step : 0.0), -0.1580);
        }
        return opens.take()[sequences / "cinema1-data.json"];
    };
    simctl::setFramePeriod(1.0 / 60.0);
    EXPECT_EQ(triesOver(1, 0.0), 1);
    EXPECT_EQ(triesOver(30, 0.0), 0) << "within the second";
    EXPECT_EQ(triesOver(300, 0.0), 5) << "once a second";
    EXPECT_EQ(triesOver(4, 0.15), 4) << "after each move";
    EXPECT_EQ(tracker->getCurrentAirportIcao(), "EGUW");
    EXPECT_EQ(log.count("Cannot take over the airport EGLG"), 1u) << "logged once";

    fs::remove(sequences / "cinema1-1.json");
    EXPECT_EQ(triesOver(61, 0.0), 1);
    EXPECT_EQ(tracker->getCurrentAirportIcao(), "EGLG");
    // Nothing left to try again: each frame asks the simulator for the aircraft's position alone.
    simctl::setRecording(true);
    simctl::clearRecordedCalls();
    EXPECT_EQ(triesOver(300, 0.0), 0);
    const auto& calls = simctl::recordedCalls();
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()), std::set<std::string>{"XPLMGetDatad"});
    simctl::setRecording(false);
}

// Each runway end's view stands 30 m to the left of that end, seen along its own heading (towards the
// other end), so the two ends of one runway look from opposite sides.
TEST_F(AirportTracking, EachRunwayEndsViewStandsLeftOfItsOwnHeading) {
    useDefaultAirports();
    startDatabase("EGUW");
    finishLoading();
    trackAt(kEguwLatitude, kEguwLongitude);
    ASSERT_EQ(tracker->getCurrentAirportIcao(), "EGUW");

    const auto eguw = airportDb->getAirport("EGUW");
    const double elevation = eguw->getElevation();
    const glm::dvec3 reference = referenceOf(*eguw);
    struct End {
        const char* name;
        double latitude, longitude;
        double otherLatitude, otherLongitude;
    };
    const End ends[] = {{"RWY05", 52.11973655, 0.94232453, 52.13431100, 0.96853100},
                        {"RWY23", 52.13431100, 0.96853100, 52.11973655, 0.94232453}};
    for (const End& end : ends) {
        const glm::dvec3 at = local(end.latitude, end.longitude, elevation) - reference;
        const glm::dvec3 along = local(end.otherLatitude, end.otherLongitude, elevation) - reference - at;
        const glm::dvec2 forward = glm::normalize(glm::dvec2(along.x, along.z));
        const glm::dvec2 left(forward.y, -forward.x);   // x east, z south
        const auto view = camera->generateWorldViewPoint(end.name);
        const glm::dvec2 offset(view->x - at.x, view->z - at.z);
        EXPECT_NEAR(glm::dot(offset, left), 30.0, 1.0) << end.name;
        EXPECT_NEAR(glm::dot(offset, forward), 0.0, 1.0) << end.name;
    }
}

// Airports without a tower: the tower view stands at the beacon, else over the middle of the
// windsocks; each comes from the airport's own rows.
TEST_F(AirportTracking, WithoutATowerTheBeaconOrTheWindsocksPlaceTheTowerView) {
    useDefaultAirports();
    startDatabase("95F");
    finishLoading();
    struct Case {
        const char* icao;
        double latitude, longitude;   // where the aircraft is: on the first runway end
        double viewLatitude, viewLongitude;
    };
    const Case cases[] = {
        // Beacon (18) and a windsock (19): the beacon.
        {"95F", 36.28930898, -96.46261808, 36.28127042, -96.46280544},
        // Two windsocks, no beacon: the middle of the two.
        {"5WI4", 45.08493758, -87.67944903, (45.08515390 + 45.07759386) / 2, (-87.67902435 - 87.67952115) / 2},
    };
    for (const Case& c : cases) {
        // The local frame near the airport, so that heights do not tilt into the ground plane.
        simctl::setLocalReference(c.latitude, c.longitude);
        trackAt(c.latitude, c.longitude);
        ASSERT_EQ(tracker->getCurrentAirportIcao(), c.icao);
        const auto airport = airportDb->getAirport(c.icao);
        const glm::dvec3 expected =
            local(c.viewLatitude, c.viewLongitude, static_cast<float>(airport->getElevation())) - referenceOf(*airport);
        const auto tower = camera->generateWorldViewPoint("Tower");
        EXPECT_NEAR(tower->x, expected.x, 1.0) << c.icao;
        EXPECT_NEAR(tower->z, expected.z, 1.0) << c.icao;
    }
}

// A custom airport's cinema sequences are read from its pack's presets folder of its own ident, and
// play while the aircraft is on the ground there.
TEST_F(AirportTracking, TheCinemaSequencesOfACustomAirportComeFromItsIdentsFolder) {
    usePanshangerPack();
    const fs::path presetsFolder = sim.root / kPanshangerPack / "Quorin" / "presets";
    test::writeText(presetsFolder / "EGLG" / "cinema1-1.json", R"({"x":25,"y":40,"z":-60,"heading":90})");
    test::writeText(presetsFolder / "EGLG" / "cinema1-2.json", R"({"x":25,"y":40,"z":-60,"heading":90})");
    // Another airport's sequence beside it, and one in the presets folder itself: neither is this one's.
    test::writeText(presetsFolder / "EGUW" / "cinema1-1.json", R"({"x":-900,"y":40,"z":0})");
    test::writeText(presetsFolder / "EGUW" / "cinema1-2.json", R"({"x":-900,"y":40,"z":0})");
    test::writeText(presetsFolder / "cinema1-1.json", R"({"x":-500,"y":40,"z":0})");
    test::writeText(presetsFolder / "cinema1-2.json", R"({"x":-500,"y":40,"z":0})");
    startDatabase("EGLG");
    finishLoading();
    trackAt(51.8010, -0.1580);
    ASSERT_TRUE(tracker->isCurrentAirportCustom());

    simctl::setInt("sim/flightmodel/failures/onground_any", 1);
    camera->setCinemaMode(true, CinemaCameraController::play);
    EXPECT_TRUE(simctl::cameraControlled()) << "the airport's sequences play";
    camera->update(0.01f);
    simctl::frame();
    const auto eglg = airportDb->getAirport("EGLG");
    const glm::dvec3 expected = referenceOf(*eglg, 40.0);
    EXPECT_NEAR(simctl::drawnCamera().x, expected.x + 25.0, 0.1);
    EXPECT_NEAR(simctl::drawnCamera().z, expected.z - 60.0, 0.1);
    camera->setCinemaMode(false, CinemaCameraController::play);
}
