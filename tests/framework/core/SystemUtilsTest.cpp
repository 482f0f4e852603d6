/*
 * Checks that GetRootFileStem drops everything from the first dot after the file name's start, and
 * that a leading dot stays part of the name. A trailing slash gives an empty stem, and ".." is
 * left as it is.
 */
#include "framework/core/util/SystemUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemUtilsTest, RootFileStemDropsEveryEnding) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/backups/backup.tar.gz", "backup"}, {"dir/.hidden", ".hidden"}, {"dir/notes.", "notes"},
        {"plain", "plain"},                   {"a.b.c.d", "a"},           {".bashrc.bak", ".bashrc"},
        {"/x/archive.tar", "archive"},        {"dir/", ""},               {"..", ".."},
    };
    for (const auto& [path, stem] : cases)
        EXPECT_EQ(yarlo::util::GetRootFileStem(path), stem) << path;
}

}  // namespace
