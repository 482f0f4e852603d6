// A simulator without a current OpenGL context: the start is refused, logged, and undone.
#include "PluginFolder.h"

#include <simctl/windows.h>
#include <tavloctl/engine.h>

#include <gtest/gtest.h>

namespace {

using quorin::test::contains;

TEST(PluginWithoutGl, TheStartIsRefusedWithTheLoggedReasonAndNothingLeftRunning) {
    quorin::test::PluginFolder folder;
    simctl::setRecording(true);
    {
        simhost::PluginModule plugin(folder.binary());
        EXPECT_FALSE(plugin.start());
        EXPECT_TRUE(simctl::windows().empty());
        EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
    }   // unloaded, as the simulator does with a refused plug-in
    for (const auto& [made, released] : quorin::test::kRegistrations)
        EXPECT_EQ(simctl::countCalls(made), simctl::countCalls(released)) << made;
    const auto lines = folder.logLines();
    EXPECT_TRUE(contains(lines, "[plugin:info] Quorin 1.0.0+2"));
    EXPECT_TRUE(contains(lines, "Failed to initialize GLAD"));
    EXPECT_NE(lines.back().find("End of log"), std::string::npos) << "the log was closed";
}

}  // namespace
