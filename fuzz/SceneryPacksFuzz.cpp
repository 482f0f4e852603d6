// "scenery_packs.ini": the list the loader reads for the custom scenery packs whose apt.dat it parses.
#include "framework/airport/SceneryPacksIniFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace quorin::fuzz;

// A simulator folder with two packs that carry airports and one that does not.
const fs::path& simulatorRoot() {
    static const fs::path root = [] {
        const fs::path folder = scratch() / "X-Plane";
        for (const char* pack : {"Custom Scenery/Pack A/", "Custom Scenery/KSEA Demo Area/"})
            writeFile(yarlo::SceneryPacksIniFile::getAptDatPath(folder / pack), "I\n1000 Version\n99\n");
        fs::create_directories(folder / "Custom Scenery" / "Objects Only");
        return folder;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = simulatorRoot();
    const fs::path ini = root / "Custom Scenery" / "scenery_packs.ini";
    writeFile(ini, bytes(data, size));
    const auto noFilter = [](const std::string&) { return false; };
    for (const bool reverse : {false, true}) {
        // The loader opens each pack's apt.dat: every pack named exists and carries one.
        for (const std::string& pack : yarlo::SceneryPacksIniFile::getSceneryPackPaths(root, ini, noFilter, reverse)) {
            const fs::path folder = fs::path(pack).is_absolute() ? fs::path(pack) : root / pack;
            std::error_code ec;
            FUZZ_CHECK(fs::exists(yarlo::SceneryPacksIniFile::getAptDatPath(folder), ec) ||
                       fs::exists(yarlo::SceneryPacksIniFile::getAptDatPath(pack), ec));
        }
    }
    const auto lines = yarlo::SceneryPacksIniFile::getSanitizedSceneryPackLines(
        root, ini, [](const std::string& line) { return line.find("Demo") != std::string::npos; });
    for (const auto& line : lines)
        FUZZ_CHECK(line.find("Demo") == std::string::npos);
    return 0;
}
