/*
 * Finds, lists and edits named view-point presets kept under two roots. defaultPresetsPath is only
 * read here, while userPresetsPath takes every write, rename and removal; world views can also
 * come from a custom airport folder. Every name and id must be a plain path component before it
 * goes into a path. Listing merges the roots into the name lists of views, and a lookup tries the
 * user root first, so a user preset hides a default with the same name. A FileReads map caches
 * each file's read result, hit or miss, for the length of one operation.
 */
#include "plugin/presets/Presets.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/AtomicFile.h"
#include "framework/core/util/PathComponent.h"
#include "framework/core/util/StringUtils.h"
#include "plugin/presets/PresetFile.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace quorin {
namespace {

namespace fs = std::filesystem;
using yarlo::logger::LogService;
using yarlo::util::isPlainPathComponent;
using yarlo::util::isPortableFileName;

constexpr const char* kTag = "quorin:presets";
constexpr const char* kTower = "Tower";

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Removes only the first match; eraseAll below removes every one.
void eraseFirst(std::vector<std::string>& list, const std::string& name) {
    auto it = std::find(list.begin(), list.end(), name);
    if (it != list.end())
        list.erase(it);
}

void eraseAll(std::vector<std::string>& list, const std::string& name) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

// Any name containing "cinema" counts, for example "Runway_cinema2".
bool isCinemaFile(const std::string& name) { return name.find("cinema") != std::string::npos; }

void logFailure(const char* operation, const std::exception& e) {
    LogService::getInstance().log(LogService::error, kTag, "{} failed: {}", operation, e.what());
}

// The viewing mode whose presets live in a second folder level (the inverse of getRelativePath).
ViewingMode modeOfSecondLevel(const std::string& secondLevel) {
    if (secondLevel == "interior")
        return ViewingMode::interior;
    if (secondLevel == "exterior")
        return ViewingMode::exterior;
    // Example: "" (an airport folder) gives world, while any other name, such as "cockpit", gives
    // notSet and is read as a plain ViewPoint.
    return secondLevel.empty() ? ViewingMode::world : ViewingMode::notSet;
}

// Whether the entries of `relative` under `root` that do not exist yet, the ones a write would make,
// have names that every system can store. Entries that exist are kept as this system stored them.
bool madeNamesArePortable(const fs::path& root, const fs::path& relative) {
    // Example: for B738/interior/Pilot.json, when B738 and interior already exist, only
    // "Pilot.json" is checked.
    fs::path at = root;
    for (const auto& part : relative) {
        at /= part;
        std::error_code ec;
        // symlink_status counts a link as existing even when its target is missing.
        if (!fs::exists(fs::symlink_status(at, ec)) && !isPortableFileName(part.string())) {
            LogService::getInstance().log(LogService::warn, kTag, "Refused to make \"{}\": not every system can store it",
                                          part.string());
            return false;
        }
    }
    return true;
}

}  // namespace

Presets::Presets(fs::path defaultPresetsPath, fs::path userPresetsPath)
    : defaultPresetsPath(std::move(defaultPresetsPath)), userPresetsPath(std::move(userPresetsPath)) {}

// notSet has no list, so callers skip list updates for it.
std::vector<std::string>* Presets::getList(ViewingMode mode) {
    switch (mode) {
    case ViewingMode::interior: return &views.interior;
    case ViewingMode::exterior: return &views.exterior;
    case ViewingMode::world: return &views.world;
    default: return nullptr;
    }
}

fs::path Presets::getRelativePath(ViewingMode mode, const std::string& aircraftId, const std::string& airportId) {
    switch (mode) {
    case ViewingMode::interior: return fs::path(aircraftId) / "interior";
    case ViewingMode::exterior: return fs::path(aircraftId) / "exterior";
    // World presets sit one level down, under the airport id alone.
    case ViewingMode::world: return fs::path(airportId);
    // notSet gives an empty path, so its preset files sit at the top level of a root.
    default: return {};
    }
}

std::optional<fs::path> Presets::checkedRelativePath(ViewingMode mode, const std::string& aircraftId,
                                                     const std::string& airportId) const {
    // Only the ids the mode uses are checked: airportId is ignored for aircraft modes, aircraftId
    // for world, and notSet checks neither.
    const bool aircraftMode = mode == ViewingMode::interior || mode == ViewingMode::exterior;
    if (aircraftMode && !isPlainPathComponent(aircraftId)) {
        LogService::getInstance().log(LogService::warn, kTag, "Refused the aircraft id \"{}\"", aircraftId);
        return std::nullopt;
    }
    if (mode == ViewingMode::world && !isPlainPathComponent(airportId)) {
        LogService::getInstance().log(LogService::warn, kTag, "Refused the airport id \"{}\"", airportId);
        return std::nullopt;
    }
    return getRelativePath(mode, aircraftId, airportId);
}

std::optional<fs::path> Presets::presetPath(ViewingMode mode, const std::string& name, const std::string& aircraftId,
                                            const std::string& airportId) const {
    if (!isPlainPathComponent(name)) {
        LogService::getInstance().log(LogService::warn, kTag, "Refused the view name \"{}\"", name);
        return std::nullopt;
    }
    auto relative = checkedRelativePath(mode, aircraftId, airportId);
    if (!relative)
        return std::nullopt;
    // Example: interior, "Pilot" and aircraft "B738" give B738/interior/Pilot.json.
    return *relative / (name + ".json");
}

std::shared_ptr<ViewPoint> Presets::readOnce(FileReads& reads, ViewingMode mode, const fs::path& file) {
    // A failed read is cached as an empty pointer too, so a bad file is read and logged only once
    // per FileReads.
    auto [it, added] = reads.try_emplace(file);
    if (added)
        it->second = readPresetFile(mode, file);
    return it->second;
}

void Presets::appendNames(const fs::path& folder, ViewingMode mode, std::vector<std::string>& output,
                          bool skipCinemaFiles, FileReads& reads) const {
    std::error_code ec;
    // With the error-code form, a missing or unexaminable folder just adds nothing.
    if (!fs::is_directory(folder, ec))
        return;
    try {
        for (const auto& entry : fs::directory_iterator(folder)) {
            // An entry that cannot be examined fails is_regular_file and is skipped.
            if (!entry.is_regular_file(ec) || entry.path().extension() != ".json")
                continue;
            std::string name = entry.path().filename().string();
            // Example: "Pilot.json" becomes "Pilot".
            yarlo::util::eraseAllSubString(name, ".json");
            // A name already in the output keeps its first place, so a preset in both roots is
            // listed once.
            if (!isPlainPathComponent(name) || contains(output, name) || (skipCinemaFiles && isCinemaFile(name)))
                continue;
            // Only files that read as a view point of the mode are listed, and their results stay
            // cached for later lookups in the same operation.
            if (readOnce(reads, mode, folder / (name + ".json")))
                output.push_back(name);
        }
    } catch (const std::exception& e) {
        // An iteration error ends the listing of this folder; names found before the error stay in
        // the output.
        LogService::getInstance().log(LogService::error, kTag, "Cannot list {}: {}", folder.string(), e.what());
    }
}

void Presets::loadDir(const std::string& firstLevel, const std::string& secondLevel, std::vector<std::string>& output) {
    // A fresh cache, so every load reads the files anew.
    FileReads reads;
    listNames(firstLevel, secondLevel, output, reads);
}

void Presets::listNames(const std::string& firstLevel, const std::string& secondLevel,
                        std::vector<std::string>& output, FileReads& reads) const {
    // The output is cleared first, so a refused folder leaves it empty.
    output.clear();
    if (!isPlainPathComponent(firstLevel) || (!secondLevel.empty() && !isPlainPathComponent(secondLevel))) {
        LogService::getInstance().log(LogService::warn, kTag, "Refused the preset folder \"{}\"/\"{}\"", firstLevel,
                                      secondLevel);
        return;
    }
    const fs::path relative = secondLevel.empty() ? fs::path(firstLevel) : fs::path(firstLevel) / secondLevel;
    const ViewingMode mode = modeOfSecondLevel(secondLevel);
    // Defaults come first, then user presets with names not yet listed are added at the end.
    for (const auto* root : {&defaultPresetsPath, &userPresetsPath})
        appendNames(*root / relative, mode, output, false, reads);
}

void Presets::loadAircraft(const std::string& aircraftId) {
    loadDir(aircraftId, "interior", views.interior);
    loadDir(aircraftId, "exterior", views.exterior);
}

void Presets::loadAirport(const std::string& airportId, const std::vector<std::string>& runwayViewNames,
                          const fs::path& customFolder) {
    auto& list = views.world;
    FileReads reads;
    listNames(airportId, "", list, reads);
    // Any file named like a generated view is taken out here and put back in generated order at
    // the front.
    for (const auto& name : runwayViewNames)
        eraseFirst(list, name);
    eraseFirst(list, kTower);
    // Example: a listing of Gate, RWY09, Tower with runway names RWY09 and RWY27 ends as Tower,
    // RWY09, RWY27, Gate.
    list.insert(list.begin(), runwayViewNames.begin(), runwayViewNames.end());
    list.insert(list.begin(), kTower);

    // Kept so that removing or renaming a user file with one of these names leaves the name
    // listed.
    generatedWorldNames = runwayViewNames;
    generatedWorldNames.push_back(kTower);

    std::error_code ec;
    // Without an existing custom folder, world lookups stop at the two roots.
    if (customFolder.empty() || !fs::exists(customFolder, ec)) {
        customAirportPresetsPath.clear();
        return;
    }
    // The folder is kept for lookups even when the airport id below is refused for listing.
    customAirportPresetsPath = customFolder;
    if (isPlainPathComponent(airportId))
        appendNames(customFolder / airportId, ViewingMode::world, list, true, reads);
}

nlohmann::json Presets::getJson() const { return views; }

bool Presets::saveViewPoint(ViewingMode mode, const std::shared_ptr<ViewPoint>& viewPoint, const std::string& name,
                            const std::string& aircraftId, const std::string& airportId) {
    try {
        const auto relativeFile = presetPath(mode, name, aircraftId, airportId);
        // A refused name or id, or a new folder or file name that not every system can store,
        // stops the save before anything is written.
        if (!relativeFile || !madeNamesArePortable(userPresetsPath, *relativeFile))
            return false;
        // A null view point, or one of a different kind than the mode's, gives no text.
        const auto text = viewPoint ? presetFileText(mode, *viewPoint) : std::nullopt;
        if (!text) {
            LogService::getInstance().log(LogService::error, kTag, "Preset \"{}\" has no view point of its mode",
                                          name);
            return false;
        }
        const fs::path file = userPresetsPath / *relativeFile;
        // Folder errors throw and are caught below.
        fs::create_directories(file.parent_path());
        std::string error;
        if (!yarlo::util::replaceFileContent(file, *text, &error)) {
            LogService::getInstance().log(LogService::error, kTag, "Cannot save the preset: {}", error);
            return false;
        }
        // A new name goes to the end of the list; a name already listed keeps its place.
        if (auto* list = getList(mode); list && !contains(*list, name))
            list->push_back(name);
        return true;
    } catch (const std::exception& e) {
        logFailure("Saving a preset", e);
    }
    return false;
}

std::shared_ptr<ViewPoint> Presets::getViewPoint(ViewingMode mode, const std::string& name,
                                                 const std::string& aircraftId, const std::string& airportId) {
    try {
        const auto relativeFile = presetPath(mode, name, aircraftId, airportId);
        if (!relativeFile)
            return nullptr;
        // A fresh cache, so every call reads from disk.
        FileReads reads;
        return findViewPoint(mode, *relativeFile, reads);
    } catch (const std::exception& e) {
        logFailure("Reading a preset", e);
    }
    return nullptr;
}

std::shared_ptr<ViewPoint> Presets::findViewPoint(ViewingMode mode, const fs::path& relativeFile,
                                                  FileReads& reads) const {
    // The user root comes first. A file that is missing or does not read as the mode's kind falls
    // through to the next source.
    for (const auto* root : {&userPresetsPath, &defaultPresetsPath})
        if (auto viewPoint = readOnce(reads, mode, *root / relativeFile))
            return viewPoint;
    std::error_code ec;
    // The custom folder is tried only for world presets, and only while it still exists.
    if (mode == ViewingMode::world && !customAirportPresetsPath.empty() && fs::exists(customAirportPresetsPath, ec))
        return readOnce(reads, mode, customAirportPresetsPath / relativeFile);
    return nullptr;
}

// Tells whether the name stays available once the user file is gone: through a readable default
// file, a generated world view or a readable non-cinema file in the custom folder. These reads use
// no cache.
bool Presets::hasOtherSource(ViewingMode mode, const std::string& name, const fs::path& relativeFile) const {
    if (readPresetFile(mode, defaultPresetsPath / relativeFile))
        return true;
    if (mode != ViewingMode::world)
        return false;
    if (contains(generatedWorldNames, name))
        return true;
    return !customAirportPresetsPath.empty() && !isCinemaFile(name) &&
           readPresetFile(mode, customAirportPresetsPath / relativeFile) != nullptr;
}

bool Presets::removeViewPoint(ViewingMode mode, const std::string& name, const std::string& aircraftId,
                              const std::string& airportId) {
    try {
        const auto relativeFile = presetPath(mode, name, aircraftId, airportId);
        if (!relativeFile)
            return false;
        const fs::path file = userPresetsPath / *relativeFile;
        // Only the user file is removed; when none exists, the result is false.
        if (!fs::exists(file) || !fs::remove(file))
            return false;
        // The name stays listed while another source still provides it.
        if (auto* list = getList(mode); list && !hasOtherSource(mode, name, *relativeFile))
            eraseAll(*list, name);
        return true;
    } catch (const std::exception& e) {
        logFailure("Removing a preset", e);
    }
    return false;
}

bool Presets::checkIsUserPreset(ViewingMode mode, const std::string& name, const std::string& aircraftId,
                                const std::string& airportId) {
    try {
        const auto relativeFile = presetPath(mode, name, aircraftId, airportId);
        std::error_code ec;
        // True only for a file in the user root; default and custom files do not count.
        return relativeFile && fs::exists(userPresetsPath / *relativeFile, ec);
    } catch (const std::exception& e) {
        logFailure("Checking a preset", e);
    }
    return false;
}

bool Presets::renameViewPoint(ViewingMode mode, const std::string& aircraftId, const std::string& airportId,
                              const std::string& oldName, const std::string& newName) {
    try {
        const auto oldFile = presetPath(mode, oldName, aircraftId, airportId);
        const auto newFile = presetPath(mode, newName, aircraftId, airportId);
        if (!oldFile || !newFile || !fs::exists(userPresetsPath / *oldFile) ||
            !madeNamesArePortable(userPresetsPath, *newFile))
            return false;
        std::error_code ec;
        // Both names share one folder, so only the file name changes.
        fs::rename(userPresetsPath / *oldFile, userPresetsPath / *newFile, ec);
        if (ec) {
            LogService::getInstance().log(LogService::error, kTag, "Cannot rename the preset \"{}\": {}", oldName,
                                          ec.message());
            return false;
        }
        auto* list = getList(mode);
        // When the name is unchanged, the file was renamed onto itself and the list stays as it
        // is.
        if (!list || oldName == newName)
            return true;
        // If another source still has the old name, it stays listed and the new name is added.
        if (!hasOtherSource(mode, oldName, *oldFile))
            std::replace(list->begin(), list->end(), oldName, newName);
        // The new name once, where it first appears, or at the end.
        auto first = std::find(list->begin(), list->end(), newName);
        // Example: A, B, C with B renamed to C becomes A, C, C after the replace, and A, C after
        // the later copy is removed.
        if (first == list->end())
            list->push_back(newName);
        else
            list->erase(std::remove(std::next(first), list->end(), newName), list->end());
        return true;
    } catch (const std::exception& e) {
        logFailure("Renaming a preset", e);
    }
    return false;
}

template <typename Kind>
Presets::NamedViewPoints<Kind> Presets::getNamedViewPoints(const std::string& aircraftId, ViewingMode mode) {
    NamedViewPoints<Kind> result;
    try {
        const std::string secondLevel = mode == ViewingMode::interior   ? "interior"
                                        : mode == ViewingMode::exterior ? "exterior"
                                                                        : "";
        // The listing and the reads share their files: each is read at most once.
        FileReads reads;
        std::vector<std::string> names;
        listNames(aircraftId, secondLevel, names, reads);
        for (const auto& name : names) {
            // The airport id is empty here, and only the aircraft id is checked for these modes.
            const auto relativeFile = presetPath(mode, name, aircraftId, "");
            if (!relativeFile)
                continue;
            // viewPointAs drops any result that is not of Kind.
            if (auto viewPoint = viewPointAs<Kind>(findViewPoint(mode, *relativeFile, reads)))
                result.emplace_back(name, std::move(viewPoint));
        }
    } catch (const std::exception& e) {
        logFailure("Reading the presets of an aircraft", e);
    }
    return result;
}

// The template is defined in this file, so these two kinds are instantiated here for code that
// calls them from other files.
template Presets::NamedViewPoints<InteriorViewPoint> Presets::getNamedViewPoints<InteriorViewPoint>(
    const std::string&, ViewingMode);
template Presets::NamedViewPoints<ExteriorViewPoint> Presets::getNamedViewPoints<ExteriorViewPoint>(
    const std::string&, ViewingMode);

Presets::NamedViewPoints<InteriorViewPoint> Presets::getInteriorViewPoints(const std::string& aircraftId) {
    return getNamedViewPoints<InteriorViewPoint>(aircraftId, ViewingMode::interior);
}

Presets::NamedViewPoints<ExteriorViewPoint> Presets::getExteriorViewPoints(const std::string& aircraftId) {
    return getNamedViewPoints<ExteriorViewPoint>(aircraftId, ViewingMode::exterior);
}

std::string Presets::generateViewName(ViewingMode mode, const fs::path& folder) {
    // Example: interior tries "NewInterior", then "NewInterior1" and so on up to "NewInterior99".
    const std::string base = "New" + viewingModeToString(mode);
    for (int i = 0; i < 100; ++i) {
        const std::string candidate = i == 0 ? base : base + std::to_string(i);
        std::error_code ec;
        // A candidate whose check ends with an error is skipped like one that exists.
        if (!fs::exists(folder / (candidate + ".json"), ec) && !ec)
            return candidate;
    }
    // When all 100 names are taken, five random characters are appended to the base.
    return base + generateRandomString(5);
}

std::string Presets::generateRandomString(int length) {
    static constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string result;
    for (int i = 0; i < length; ++i)
        result.push_back(kCharacters[std::rand() % 62]);
    return result;
}

}  // namespace quorin
