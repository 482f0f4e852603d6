#include "plugin/camera/AerodromeReferenceCode.h"

#include "framework/aircraft/ACFAircraft.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace quorin;

class AerodromeCodeOfAircraft : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        std::filesystem::create_directories(dir.path() / "Quorin" / "lin_x64");
        const auto id = simctl::addPlugin(
            {"Quorin", (dir.path() / "Quorin" / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""});
        simctl::setCurrentPlugin(id);
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }
    quorin::test::TempDir dir{"quorin-aerodrome"};
};

// The aircraft is made on the main thread; its outline is read on a worker, which calls no simulator function.
TEST_F(AerodromeCodeOfAircraft, OutlineIsReadOffTheMainThread) {
    const auto acf = quorin::test::realData("acf/A321.acf");
    auto aircraft = std::make_shared<yarlo::ACFAircraft>("A321", acf.string());
    std::weak_ptr<yarlo::ACFAircraft> watch = aircraft;
    // The lambda owns the only strong reference, so the weak watch can show afterwards that the
    // task dropped the aircraft.
    auto task = std::async(std::launch::async, [aircraft = std::move(aircraft)]() mutable {
        return utilities::getAerodromeReferenceCode("A321", std::move(aircraft));
    });
    EXPECT_EQ(task.get(), "C");   // an A321 spans 35.8 m
    EXPECT_TRUE(watch.expired());   // released by the task
}

TEST_F(AerodromeCodeOfAircraft, AircraftWithoutAnOutlineIsCodeA) {
    // The file does not exist, so the aircraft has no outline to read.
    auto aircraft = std::make_shared<yarlo::ACFAircraft>("ghost", (dir.path() / "missing.acf").string());
    EXPECT_EQ(utilities::getAerodromeReferenceCode("ghost", std::move(aircraft)), "A");
}
