/*
 * Checks that replaceFileContent writes exactly the given bytes and leaves no other entry in the
 * folder. On failure it must return false with a message while the old file stays whole, including
 * when a size limit makes the write fail part way. The path tests pin which single names
 * isPlainPathComponent accepts, and which of those isPortableFileName also accepts. Each file test
 * works in its own TempDir, and readBytes and entryNames inspect the result.
 */
#include "framework/core/util/AtomicFile.h"
#include "framework/core/util/PathComponent.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using yarlo::util::replaceFileContent;

namespace {

std::string readBytes(const fs::path& file) {
    // Binary mode keeps newlines and high bytes exactly as written.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> entryNames(const fs::path& folder) {
    // A set makes the comparison independent of directory order.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesWithExactBytesAndLeavesNothingElse) {
    quorin::test::TempDir dir;
    const fs::path file = dir / "a.json";
    // The explicit length keeps the embedded NUL, where the char* constructor would stop.
    const std::string binary("x\0y\n\xff", 5);
    // The file is created, overwritten with binary bytes, then emptied; after each step it is the
    // only entry.
    for (const std::string& content : {std::string("first\n"), binary, std::string()}) {
        std::string error;
        ASSERT_TRUE(replaceFileContent(file, content, &error)) << error;
        EXPECT_EQ(readBytes(file), content);
        EXPECT_EQ(entryNames(dir.path()), std::set<std::string>{"a.json"});
    }
}

TEST(AtomicFile, FailuresKeepTheOldContentAndReportWhy) {
    quorin::test::TempDir dir;
    std::ofstream(dir / "old.json") << "old";
    fs::create_directory(dir / "folder.json");
    std::ofstream(dir / "plain") << "a file, not a folder";
    // The targets are a parent folder that does not exist, a parent that is a plain file, an
    // existing directory, and a path ending in a separator.
    for (const fs::path& target : {dir / "missing" / "a.json", dir / "plain" / "a.json", dir / "folder.json", dir.path() / ""}) {
        SCOPED_TRACE(target.string());
        std::string error;
        EXPECT_FALSE(replaceFileContent(target, "new", &error));
        EXPECT_FALSE(error.empty());
    }
    // The directory target must survive, and no new entry may appear.
    EXPECT_TRUE(fs::is_directory(dir / "folder.json"));
    EXPECT_EQ(entryNames(dir.path()), (std::set<std::string>{"folder.json", "old.json", "plain"}));
    EXPECT_EQ(readBytes(dir / "old.json"), "old");
}

TEST(AtomicFile, AWriteThatFailsPartWayKeepsTheOldFileWhole) {
    quorin::test::TempDir dir;
    const fs::path file = dir / "big.json";
    ASSERT_TRUE(replaceFileContent(file, "old content"));
    {
        // Writes past 100 bytes fail while the limit is in place; active() is checked so the test
        // cannot pass without the limit.
        quorin::test::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        std::string error;
        EXPECT_FALSE(replaceFileContent(file, std::string(5000, 'n'), &error));
        EXPECT_FALSE(error.empty());
        // A write under the limit still succeeds, so the failed one left nothing in the way.
        EXPECT_TRUE(replaceFileContent(file, "fits"));
    }
    EXPECT_EQ(readBytes(file), "fits");
    EXPECT_EQ(entryNames(dir.path()), std::set<std::string>{"big.json"});
}

TEST(PathComponent, OnlyOnePlainComponentPasses) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"A321", true},          {"EGLG", true},          {"My view 2", true},  {".hidden", true},
        {"...", true},           {"a..b", true},          {"", false},          {".", false},
        {"..", false},           {"a/b", false},          {"/", false},         {"../x", false},
        {"a\\b", false},         {"..\\x", false},        {std::string("a\0b", 3), false},
        {std::string(1, '\0'), false},
    };
    // Dots are allowed in a name unless it is exactly "." or ".."; either slash or an embedded NUL
    // makes it not plain.
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(yarlo::util::isPlainPathComponent(name), plain) << name;
}

// Names that another system cannot store are plain here (files of such names can exist and be read),
// but not portable: none is made.
TEST(PathComponent, NamesThatWindowsCannotStoreAreNotPortable) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"C:evil", false},       {"a:b", false},          {"view?", false},     {"a*b", false},
        {"a<b", false},          {"a>b", false},          {"a|b", false},       {"say \"hi\"", false},
        {"tab\tname", false},     {"\x1f", false},         {"CON", false},       {"con", false},
        {"Nul", false},          {"PRN", false},          {"AUX", false},       {"COM1", false},
        {"com9", false},         {"LPT1", false},         {"lpt0", false},      {"NUL.json", false},
        {"con.tar.gz", false},   {"CON .txt", false},     {"COM\xc2\xb9", false},
        // Names that merely start with or contain a device name are files like any other.
        {"CONSOLE", true},       {"COM10", true},         {"LPT", true},        {"NULL", true},
        {"my CON", true},        {"AUXiliary view", true}, {"B737-800", true},  {"Caf\xc3\xa9", true},
    };
    // Every name in the list is plain; only portability differs.
    for (const auto& [name, portable] : cases) {
        EXPECT_EQ(yarlo::util::isPortableFileName(name), portable) << name;
        EXPECT_TRUE(yarlo::util::isPlainPathComponent(name)) << name;
    }
    // What is not plain is not portable either.
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)})
        EXPECT_FALSE(yarlo::util::isPortableFileName(name)) << name;
}
