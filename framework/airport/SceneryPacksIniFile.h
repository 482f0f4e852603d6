#pragma once
// The simulator's scenery pack list "scenery_packs.ini": the packs that exist and carry airport data.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace yarlo {

class SceneryPacksIniFile {
public:
    // packFolder / "Earth nav data" / "apt.dat"
    static std::filesystem::path getAptDatPath(const std::filesystem::path& packFolder);

    // The pack entries (the text after "SCENERY_PACK ") whose folder exists, as written or under the
    // simulator root, holds an apt.dat and is not dropped by `filter` (which sees the whole line; true
    // drops it). In file order, or last line first with reverseOrder. A missing list gives no entries.
    static std::vector<std::string> getSceneryPackPaths(const std::filesystem::path& xplaneRoot,
                                                        const std::filesystem::path& iniPath,
                                                        const std::function<bool(const std::string&)>& filter,
                                                        bool reverseOrder);

    // The whole lines of the list without the pack lines whose folder does not exist and without the
    // lines `filter` drops.
    static std::vector<std::string> getSanitizedSceneryPackLines(const std::filesystem::path& xplaneRoot,
                                                                 const std::filesystem::path& iniPath,
                                                                 const std::function<bool(const std::string&)>& filter);
};

}  // namespace yarlo
