/*
 * Tests checkEntryName, which turns an archive entry name into a relative path or a refusal
 * reason, and liesWithin. The accepted cases show that empty and "." parts are dropped and ".."
 * folds into its parent, so names are judged after normalising. A part longer than 255 bytes
 * passes when a later ".." removes it, and is refused when it stays. Refusals are compared by
 * their exact text.
 */
#include <gtest/gtest.h>

#include "model/entry_path.h"

namespace updater {
namespace {

TEST(EntryPathTest, PlainNamesBecomeRelativePaths) {
  const std::pair<std::string, std::string> cases[] = {
      {"Quorin/lin_x64/Quorin.xpl", "Quorin/lin_x64/Quorin.xpl"},
      {"Quorin/", "Quorin"},
      {"Quorin/./presets//a.json", "Quorin/presets/a.json"},
      {"Quorin/inside/../b.txt", "Quorin/b.txt"},
      {"Quorin/..x/c", "Quorin/..x/c"},
      {"C/d", "C/d"},
      {"Quorin/" + std::string(255, 'n'), "Quorin/" + std::string(255, 'n')},
      {"Quorin/" + std::string(300, 'n') + "/../e", "Quorin/e"},
  };
  // ASSERT ends the test at the first refused name, because the next line dereferences relative.
  for (const auto& [name, relative] : cases) {
    const EntryPath checked = checkEntryName(name);
    ASSERT_TRUE(checked.relative) << name << ": " << checked.problem;
    EXPECT_EQ(checked.relative->generic_string(), relative) << name;
  }
}

TEST(EntryPathTest, UnsafeNamesAreRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty name"},
      {"../x", "leads outside the plug-ins folder"},
      {"Quorin/../../x", "leads outside the plug-ins folder"},
      {"Quorin/..", "names the plug-ins folder itself"},
      {"./", "names the plug-ins folder itself"},
      {"/etc/passwd", "absolute name"},
      {"//server/share/x", "absolute name"},
      {"C:/x", "drive name"},
      {"c:x", "drive name"},
      {"Quorin\\..\\..\\x", "backslash in the name"},
      {"\\\\server\\share", "backslash in the name"},
      {std::string("Quorin/a\0b", 10), "NUL byte in the name"},
      {"Quorin/" + std::string(256, 'n') + "/x", "a part longer than 255 bytes"},
  };
  for (const auto& [name, problem] : cases) {
    const EntryPath checked = checkEntryName(name);
    EXPECT_FALSE(checked.relative) << name;
    EXPECT_EQ(checked.problem, problem) << name;
  }
}

TEST(EntryPathTest, LiesWithinComparesWholeComponents) {
  EXPECT_TRUE(liesWithin("/a/plugins/Quorin/x", "/a/plugins"));
  EXPECT_TRUE(liesWithin("/a/plugins", "/a/plugins"));
  EXPECT_TRUE(liesWithin("/a/plugins/x", "/a/plugins/"));
  // A base that is only a string prefix of the path, like plugins of plugins-other, does not
  // count; whole components must match.
  EXPECT_FALSE(liesWithin("/a/plugins-other/x", "/a/plugins"));
  EXPECT_FALSE(liesWithin("/a", "/a/plugins"));
  EXPECT_FALSE(liesWithin("/b/plugins/x", "/a/plugins"));
}

}  // namespace
}  // namespace updater
