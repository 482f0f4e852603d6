/*
 * Checks that ViewLists serialises to JSON under alphabetically sorted keys, its three lists given
 * in Interior, Exterior, World order and each keeping its own element order.
 */
#include "plugin/presets/ViewLists.h"

#include <gtest/gtest.h>

TEST(ViewLists, MenuStructureKeepsListOrderUnderSortedKeys) {
    EXPECT_EQ(nlohmann::json(quorin::ViewLists{}).dump(), R"({"Exterior":[],"Interior":[],"World":[]})");
    const quorin::ViewLists views{{"Pilot", "Copilot"}, {"Wing"}, {"Tower", "RWY 27", "Apron"}};
    EXPECT_EQ(nlohmann::json(views).dump(),
              R"({"Exterior":["Wing"],"Interior":["Pilot","Copilot"],"World":["Tower","RWY 27","Apron"]})");
}
