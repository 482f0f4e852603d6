/*
 * Reads the simulator's scenery pack list line by line and filters it two ways. readLines loads
 * the file, and each pack line's entry is resolved by findPackFolder, first as written, then under
 * the simulator root. getSceneryPackPaths returns bare entries whose folder exists and holds an
 * apt.dat; getSanitizedSceneryPackLines returns whole lines, dropping only pack lines whose folder
 * is missing. Both apply the caller's filter last, and a list that cannot be opened gives an empty
 * result.
 */
#include "framework/airport/SceneryPacksIniFile.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/StringUtils.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "scenery_packs";
constexpr const char* kPackPrefix = "SCENERY_PACK ";
// Must equal the length of kPackPrefix, trailing space included, since substr uses it to cut the
// prefix off.
constexpr std::size_t kPackPrefixLength = 13;

bool pathExists(const fs::path& path) {
    // The error_code overload turns a failing check, such as a permission error, into false
    // instead of an exception.
    std::error_code ec;
    return fs::exists(path, ec);
}

// The list's lines; one carriage return at the end of a line (a list written on Windows) is not part of it.
std::optional<std::vector<std::string>> readLines(const fs::path& iniPath) {
    std::ifstream in(iniPath);
    // A missing list is only logged at info level; callers turn the empty optional into no lines.
    if (!in.is_open()) {
        LogService::getInstance().log(LogService::info, kTag, "Unable to open scenery_packs.ini for reading at {}.",
                                      iniPath.string());
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The pack's folder: the entry as written when it exists, else under the simulator root.
std::optional<fs::path> findPackFolder(const fs::path& xplaneRoot, const std::string& entry) {
    // An entry as written is a path relative to the working directory, or an absolute one, and is
    // tried before the simulator root.
    if (pathExists(entry))
        return fs::path(entry);
    const fs::path underRoot = xplaneRoot / entry;
    if (pathExists(underRoot))
        return underRoot;
    return std::nullopt;
}

}  // namespace

fs::path SceneryPacksIniFile::getAptDatPath(const fs::path& packFolder) {
    return packFolder / "Earth nav data" / "apt.dat";
}

std::vector<std::string> SceneryPacksIniFile::getSceneryPackPaths(const fs::path& xplaneRoot, const fs::path& iniPath,
                                                                  const std::function<bool(const std::string&)>& filter,
                                                                  bool reverseOrder) {
    auto& log = LogService::getInstance();
    log.log(LogService::trace, kTag, "getSceneryPackPaths start");
    std::vector<std::string> packs;
    for (const std::string& line : readLines(iniPath).value_or(std::vector<std::string>{})) {
        if (!util::startsWith(line, kPackPrefix)) {
            log.log(LogService::trace, kTag, "line ignored: does not start with `SCENERY_PACK `: {}", line);
            continue;
        }
        const std::string entry = line.substr(kPackPrefixLength);
        const auto folder = findPackFolder(xplaneRoot, entry);
        if (!folder) {
            log.log(LogService::trace, kTag, "line ignored: directory doesn't exist");
            continue;
        }
        if (!pathExists(getAptDatPath(*folder))) {
            log.log(LogService::trace, kTag, "line ignored: scenery does not contain apt.dat: {}", line);
            continue;
        }
        // The filter runs after the folder and apt.dat checks, so it only sees lines that would
        // otherwise be kept; an empty std::function drops nothing.
        if (filter && filter(line)) {
            log.log(LogService::trace, kTag, "line ignored by user filter: {}", line);
            continue;
        }
        packs.push_back(entry);
    }
    if (reverseOrder) {
        // Reversal happens after filtering, so the result is the kept entries, last line first.
        std::reverse(packs.begin(), packs.end());
        log.log(LogService::trace, kTag, "getSceneryPackPaths end:reverseOrder");
    } else {
        log.log(LogService::trace, kTag, "getSceneryPackPaths end:normalOrder");
    }
    return packs;
}

std::vector<std::string> SceneryPacksIniFile::getSanitizedSceneryPackLines(
    const fs::path& xplaneRoot, const fs::path& iniPath, const std::function<bool(const std::string&)>& filter) {
    auto& log = LogService::getInstance();
    log.log(LogService::trace, kTag, "getSanitizedSceneryPackLines start");
    std::vector<std::string> kept;
    for (const std::string& line : readLines(iniPath).value_or(std::vector<std::string>{})) {
        // Lines that are not pack lines pass this check and face only the filter; unlike
        // getSceneryPackPaths, a pack folder without apt.dat is kept.
        if (util::startsWith(line, kPackPrefix) && !findPackFolder(xplaneRoot, line.substr(kPackPrefixLength))) {
            log.log(LogService::trace, kTag, "line ignored: empty directory: {}", line);
            continue;
        }
        if (filter && filter(line)) {
            log.log(LogService::trace, kTag, "line ignored: user filter: {}", line);
            continue;
        }
        kept.push_back(line);
    }
    log.log(LogService::trace, kTag, "getSanitizedSceneryPackLines end");
    return kept;
}

}  // namespace yarlo
