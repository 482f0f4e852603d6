// Start, task runner and shutdown of the UI engine binding on the stand-in engine.
#include "TavloTestSupport.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quorin::test::EngineFiles;
using quorin::test::TavloBindingTest;
using yarlo::TavloBinding;

TEST(TavloBindingStart, StartsOnlyWithAssetsAndIcuDataAndAlwaysReleasesTheEngine) {
    struct Case {
        const char* name;
        bool removeAssets;
        bool removeIcu;
        bool valid;
    };
    // Each case starts from fresh engine files and removes at most one of the two inputs the start
    // needs.
    for (const Case c : {Case{"both present", false, false, true}, Case{"no asset folder", true, false, false},
                         Case{"no ICU data", false, true, false}}) {
        SCOPED_TRACE(c.name);
        EngineFiles files;
        if (c.removeAssets)
            std::filesystem::remove_all(files.assets());
        if (c.removeIcu)
            std::filesystem::remove(files.icuData());
        {
            // An engine is created even when start fails, so one engine is live in every case.
            TavloBinding binding(files.assets(), files.icuData());
            EXPECT_EQ(binding.isValid(), c.valid);
            EXPECT_EQ(tavloctl::liveEngineCount(), 1u);
            if (!c.valid) {
                const std::string text = "{}";
                const TavloPlatformMessage message{sizeof(TavloPlatformMessage), "quorin",
                                                   reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr};
                // A binding that did not start refuses messages with kTavloInternalInconsistency.
                EXPECT_EQ(binding.sendPlatformMessage(&message, true), kTavloInternalInconsistency);
            }
        }
        // The engine is shut down also when it was initialised but did not run.
        EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
    }
}

// The one task posted while starting is counted but dropped: neither this update nor the startup
// task runs it.
TEST_F(TavloBindingTest, TasksPostedWhileStartingAreDropped) {
    ASSERT_TRUE(binding->isValid());
    binding->update();
    const auto stats = tavloctl::stats(engine());
    EXPECT_EQ(stats.tasksPosted, 1u);
    EXPECT_FALSE(stats.startupTaskRun);
    EXPECT_EQ(stats.tasksRun, 0u);
}

TEST_F(TavloBindingTest, DueTasksRunInTargetTimeOrderOnTheMainThread) {
    const std::uint64_t now = TavloEngineGetCurrentTime();
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    // Posted out of order, due at now - offset ms; one more due only in an hour.
    for (int offset : {3, 9, 1, 7, 5, 2}) {
        // Target times are in nanoseconds, so an offset in milliseconds is multiplied by 1000000.
        // All six are already due.
        tavloctl::postTask(engine(), now - static_cast<std::uint64_t>(offset) * 1000000, [&, offset] {
            ran.push_back(offset);
            threads.push_back(std::this_thread::get_id());
        });
    }
    tavloctl::postTask(engine(), now + std::chrono::nanoseconds(1h).count(), [&] { ran.push_back(-1); });

    binding->update();
    // Due tasks run earliest target first: now-9 ms before now-8 ms and so on down to now-1 ms,
    // whatever the posting order.
    EXPECT_EQ(ran, (std::vector<int>{9, 7, 5, 3, 2, 1}));
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    binding->update();
    // The hour-later task is not due, so a second update runs nothing. Only after the clock moves
    // two hours does it run.
    EXPECT_EQ(ran.size(), 6u);  // the later task waits for its time
    tavloctl::advanceClock(2h);
    binding->update();
    EXPECT_EQ(ran.back(), -1);
}

TEST_F(TavloBindingTest, TaskPostedByARunningTaskRunsInTheSameUpdateOnlyWhenDue) {
    std::vector<std::string> ran;
    const std::uint64_t now = TavloEngineGetCurrentTime();
    // A task posted from inside a running task, with a target that is already due, runs in the
    // same update. The one due an hour later stays queued, giving two tasks run.
    tavloctl::postTask(engine(), now, [&] {
        ran.push_back("first");
        tavloctl::postTask(engine(), now, [&] { ran.push_back("due"); });
        tavloctl::postTask(engine(), TavloEngineGetCurrentTime() + std::chrono::nanoseconds(1h).count(),
                           [&] { ran.push_back("later"); });
    });
    binding->update();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "due"}));
    EXPECT_EQ(tavloctl::stats(engine()).tasksRun, 2u);
}

TEST_F(TavloBindingTest, ShutdownRunsDueTasksOnceMoreDropsLaterPostsAndLeavesQueuedTasks) {
    std::vector<std::string> ran;
    const TavloEngine handle = engine();
    const std::uint64_t now = TavloEngineGetCurrentTime();
    tavloctl::postTask(handle, now, [&, handle] {
        ran.push_back("due");
        // Posted while the binding is stopping: dropped, although already due.
        tavloctl::postTask(handle, now, [&] { ran.push_back("posted while stopping"); });
    });
    tavloctl::postTask(handle, now + std::chrono::nanoseconds(1h).count(), [&] { ran.push_back("later"); });
    const auto reply = tavloctl::sendJson(handle, R"({"messageType":"getOverlaysShared"})");

    // Destroying the binding runs the due tasks once more, drops a task posted during that pass
    // even though it is already due, leaves the later task unrun, and releases the engine.
    binding.reset();
    EXPECT_EQ(ran, (std::vector<std::string>{"due"}));
    EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
    // Nobody answered: the UI application learns that the engine went away.
    ASSERT_EQ(reply.wait_for(0s), std::future_status::ready);
    // The pending reply completes with an empty result, which converts to false.
    EXPECT_FALSE(reply.get());
}

}  // namespace
