// `cmake --install` lays out the plug-in folder a pilot copies into the simulator, and the installed
// binary leaves exactly the simulator's and the engine's functions to its host.
#include "plugin/Version.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Captures the command's standard output. If popen fails, the pipe is null and the result is
// empty; pclose runs when `pipe` goes out of scope.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

// The symbol names of `nm -D` output (the last field of each line).
std::set<std::string> symbols(const std::string& nmOutput) {
    std::set<std::string> names;
    std::istringstream lines(nmOutput);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find_last_of(' ');
        const std::string name = line.substr(at == std::string::npos ? 0 : at + 1);
        names.insert(name.substr(0, name.find('@')));   // without the version of a versioned symbol
    }
    // Blank lines produce an empty name, which is removed here.
    names.erase("");
    return names;
}

// The functions the headers under `folder` declare: names followed by an opening parenthesis.
std::set<std::string> declaredFunctions(const fs::path& folder) {
    std::set<std::string> names;
    // Matches any identifier followed by '(', so the set also takes in names from macros and calls
    // in the headers. A name only needs to be in the set to count as declared.
    const std::regex declaration(R"(\b([A-Za-z_]\w*)\s*\()");
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
    }
    return names;
}

class InstallTest : public ::testing::Test {
protected:
    // Runs once for all the tests in this suite. The exit status is stored rather than asserted,
    // so each test can first check that the install succeeded. The paths are single-quoted so that
    // blanks survive the shell.
    static void SetUpTestSuite() {
        prefix = std::make_unique<quorin::test::TempDir>("quorin-install");
        status = std::system(("cmake --install '" + std::string(QUORIN_BINARY_DIR) + "' --prefix '" +
                              prefix->path().string() + "' > /dev/null").c_str());
    }
    static void TearDownTestSuite() { prefix.reset(); }
    static fs::path plugin() { return prefix->path() / "Quorin"; }

    static inline std::unique_ptr<quorin::test::TempDir> prefix;
    // Stays at -1 unless the install command actually ran.
    static inline int status = -1;
};

TEST_F(InstallTest, LaysOutTheWholePluginFolder) {
    ASSERT_EQ(status, 0);
    for (const char* file : {"lin_x64/Quorin.xpl", "lin_x64/libtavlo_engine.so", "lin_x64/icudtl.dat",
                             "objects/cam_1-1.obj", "objects/cam_1-2.obj", "objects/mount_1.obj", "objects/cam_body.png",
                             "resources/loading.png", "resources/trash.png", "presets/A321/interior/Pilot.json",
                             "presets/A321/exterior/Left.json"})
        EXPECT_TRUE(fs::is_regular_file(plugin() / file)) << file;
    EXPECT_TRUE(fs::is_directory(plugin() / "resources" / "tavlo_assets"));
    // Each of the six cinema sequence folders must exist and hold something.
    for (const char* sequence : {"A", "B", "C", "D", "E", "F"})
        EXPECT_FALSE(fs::is_empty(plugin() / "cinema" / sequence)) << sequence;
#ifdef QUORIN_WITH_UPDATER
    const auto updater = plugin() / "updater" / "linux" / "quorin_updater";
    EXPECT_TRUE(fs::is_regular_file(updater));
    // The updater must be executable by its owner.
    EXPECT_NE(fs::status(updater).permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
}

TEST_F(InstallTest, TheReleaseAndItsUpdateLinksAreNamedForTheUpdater) {
    ASSERT_EQ(status, 0);
    std::ifstream versionFile(plugin() / "version.json");
    const auto version = nlohmann::json::parse(versionFile);
    EXPECT_EQ(version.at("version"), quorin::version::string);
    EXPECT_EQ(version.at("buildNumber"), quorin::version::buildNumber);
    std::ifstream configFile(plugin() / "updater.json");
    const auto config = nlohmann::json::parse(configFile);
    for (const char* link : {"updateInfoLink", "versionsInfoLink"})
        EXPECT_EQ(config.at(link).get<std::string>().rfind("https://", 0), 0u) << link;
}

TEST_F(InstallTest, TheInstalledBinaryExportsTheEntryPointsAndNeedsOnlyItsHostAndSystemLibraries) {
    ASSERT_EQ(status, 0);
    const std::string binary = (plugin() / "lin_x64" / "Quorin.xpl").string();
    // The binary's defined dynamic symbols must be exactly these five entry points.
    EXPECT_EQ(symbols(run("nm -D --defined-only '" + binary + "'")),
              (std::set<std::string>{"XPluginDisable", "XPluginEnable", "XPluginReceiveMessage", "XPluginStart",
                                     "XPluginStop"}));

    const auto simulatorFunctions = declaredFunctions(fs::path(QUORIN_SOURCE_DIR) / "sdk" / "xplm");
    const auto engineFunctions = declaredFunctions(fs::path(QUORIN_SOURCE_DIR) / "sdk" / "engine");
    // What the system's libraries that the binary needs define (the engine library is the host's).
    std::set<std::string> systemSymbols;
    // ldd prints lines such as "libc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x...)". The path
    // after "=>" is captured; lines without "=>" are skipped.
    const std::regex needed(R"(=> (/\S+))");
    const std::string libraries = run("ldd '" + binary + "'");
    for (auto it = std::sregex_iterator(libraries.begin(), libraries.end(), needed); it != std::sregex_iterator(); ++it) {
        const std::string library = (*it)[1];
        // The engine library is left out, so engine names are accepted only when the engine
        // headers declare them.
        if (library.find("tavlo_engine") == std::string::npos)
            systemSymbols.merge(symbols(run("nm -D --defined-only '" + library + "' 2>/dev/null")));
    }
    // An empty set would mean that ldd or nm gave nothing, and every check below would be
    // meaningless.
    ASSERT_FALSE(systemSymbols.empty());

    const auto undefined = symbols(run("nm -D --undefined-only '" + binary + "'"));
    int simulator = 0, engine = 0;
    for (const std::string& name : undefined) {
        // A simulator or engine name counts only when it has its prefix and the matching headers
        // declare it. Any other name must come from a needed system library or begin with "__" or
        // "_ITM".
        if (name.rfind("XPLM", 0) == 0 && simulatorFunctions.count(name))
            ++simulator;
        else if (name.rfind("TavloEngine", 0) == 0 && engineFunctions.count(name))
            ++engine;
        else
            EXPECT_TRUE(systemSymbols.count(name) || name.rfind("__", 0) == 0 || name.rfind("_ITM", 0) == 0)
                << name << " is neither the simulator's, the engine's nor a system library's";
    }
    // Minimum counts that show the binary really calls into both hosts.
    EXPECT_GT(simulator, 50);
    EXPECT_GT(engine, 5);
}

}  // namespace
