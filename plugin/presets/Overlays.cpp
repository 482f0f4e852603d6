/*
 * Keeps the overlay regions in memory as a map from view name to region list and mirrors that map
 * to one JSON file. load parses the whole file through readRegions, which throws at the first bad
 * value, so a bad file replaces nothing; save rebuilds the file through writeRegions. While the
 * shared key exists, every view reads and edits that one list. Region edits change only memory
 * until save writes them, whereas setShared saves on its own.
 */
#include "plugin/presets/Overlays.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace quorin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:overlays";

using RegionMap = std::map<std::string, std::vector<Overlays::Region>>;

// Raised for text that parses as JSON but does not have the expected shape; load catches it
// together with the library's errors.
struct MalformedFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Integers as they are; fractions truncated toward zero; anything outside the range of int,
// or not a number at all, makes the file malformed.
int readCoordinate(const json& region, const char* key) {
    // at raises the library's error for a missing key, and load catches that too.
    const json& value = region.at(key);
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // The parser stores non-negative integers as unsigned and negative ones as signed, so the two
    // branches differ only in their range test.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(kMax))
            return static_cast<int>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= kMin && number <= kMax)
            return static_cast<int>(number);
    } else if (value.is_number_float()) {
        // Example: 12.9 becomes 12 and -3.7 becomes -3, while 3e9 fails the range test.
        const double number = std::trunc(value.get<double>());
        if (number >= static_cast<double>(kMin) && number <= static_cast<double>(kMax))
            return static_cast<int>(number);
    } else {
        throw MalformedFile(std::string("\"") + key + "\" is not a number");
    }
    // Every number that failed its range test reaches this line.
    throw MalformedFile(std::string("\"") + key + "\" is out of range");
}

Overlays::Region readRegion(const json& object) {
    if (!object.is_object())
        throw MalformedFile("a region is not an object");
    // The id is not read, so a loaded region keeps kNoWindow and no window id ever matches it.
    const json& title = object.at("title");
    if (!title.is_string())
        throw MalformedFile("\"title\" is not a string");
    Overlays::Region region;
    region.title = title.get<std::string>();
    region.left = readCoordinate(object, "left");
    region.top = readCoordinate(object, "top");
    region.right = readCoordinate(object, "right");
    region.bottom = readCoordinate(object, "bottom");
    return region;
}

RegionMap readRegions(const json& document) {
    if (!document.is_object())
        throw MalformedFile("the top level is not an object");
    RegionMap result;
    // Each key is a view name or the shared key. An empty array still creates its list.
    for (const auto& [key, list] : document.items()) {
        if (!list.is_array())
            throw MalformedFile("\"" + key + "\" is not an array");
        auto& regions = result[key];
        for (const auto& element : list)
            regions.push_back(readRegion(element));
    }
    return result;
}

// The whole file as one string: compact, keys in byte order, a line feed at the end. Text that
// is not valid UTF-8 is replaced character by character, so the output is always complete.
std::string writeRegions(const RegionMap& regions) {
    json document = json::object();
    for (const auto& [key, list] : regions) {
        json array = json::array();
        for (const auto& region : list)
            array.push_back(json{{"title", region.title},
                                 {"left", region.left},
                                 {"top", region.top},
                                 {"right", region.right},
                                 {"bottom", region.bottom}});
        // The JSON object keeps its keys sorted, so the order follows the map whatever order the
        // keys are inserted in.
        document[key] = std::move(array);
    }
    return document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

Overlays::Overlays(fs::path folder) : folder(std::move(folder)) {}

fs::path Overlays::filePath() const { return folder / fileName; }

// The file is read and parsed completely before the map is touched.
void Overlays::load() {
    const fs::path file = filePath();
    // A missing file leaves the regions untouched and logs nothing.
    if (!fs::exists(file))
        return;
    std::ifstream in(file, std::ios::binary);
    // The regular-file check stops a folder or other non-file entry at that path from being read.
    if (!fs::is_regular_file(file) || !in.good()) {
        LogService::getInstance().log(LogService::error, kTag, "Cannot read {}", file.string());
        return;
    }
    // The text is kept whole so that the backup below holds exactly the bytes that failed to
    // parse.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        LogService::getInstance().log(LogService::error, kTag, "Cannot read {}", file.string());
        return;
    }
    try {
        std::istringstream stream(text);
        json document;
        stream >> document;
        // The map is assigned only after readRegions returns, so any failure keeps the previous
        // regions.
        regions = readRegions(document);
        return;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Malformed {}: {}", file.string(), e.what());
    }
    // Reached only after a parse or shape failure. Each such failure overwrites the previous
    // backup.
    const fs::path backup = folder / (fileName + ".bak");
    std::string error;
    if (yarlo::util::replaceFileContent(backup, text, &error))
        LogService::getInstance().log(LogService::warn, kTag, "Kept the malformed file as {}", backup.string());
    else
        LogService::getInstance().log(LogService::error, kTag, "Cannot keep the malformed file: {}", error);
}

bool Overlays::save() {
    // exists and create_directories both throw on error; the folder is created only when it is
    // missing.
    if (!fs::exists(folder))
        fs::create_directories(folder);
    std::string error;
    // The whole map, including the shared key and any empty lists, goes into one replacing write.
    if (yarlo::util::replaceFileContent(filePath(), writeRegions(regions), &error))
        return true;
    LogService::getInstance().log(LogService::error, kTag, "Cannot save the overlays: {}", error);
    return false;
}

// Sharing means only that the shared key is present, so emptying that list through destroyRegion
// also ends sharing.
bool Overlays::getShared() const { return regions.count(sharedKey) > 0; }

// Example: sharing from "Pilot" copies Pilot's list to the shared key and leaves Pilot's own list
// as it was; unsharing later from "Center" then overwrites Center's list with the shared one.
void Overlays::setShared(bool shared, const std::string& viewName) {
    if (shared) {
        auto view = regions.find(viewName);
        // If the view has no list of its own, the map stays as it is.
        if (view != regions.end()) {
            auto copy = view->second;
            regions[sharedKey] = std::move(copy);
        }
    } else if (getShared()) {
        auto sharedList = regions.find(sharedKey);
        // The list is copied into the view before the erase, because erasing the shared key
        // destroys its list.
        regions[viewName] = sharedList->second;
        regions.erase(sharedKey);
    }
    // Saves in every case, even when nothing changed.
    save();
}

// Returns a reference either to the member or to the caller's argument, so the result can be used
// only while viewName is alive.
const std::string& Overlays::targetKey(const std::string& viewName) const {
    return getShared() ? sharedKey : viewName;
}

std::vector<Overlays::Region>* Overlays::getRegions(const std::string& viewName) {
    auto it = regions.find(targetKey(viewName));
    // The pointer refers to the map's node, and std::map keeps that node in place while other keys
    // are added or removed.
    return it == regions.end() ? nullptr : &it->second;
}

// Changes memory only; a later save writes the change to the file.
void Overlays::createOrUpdateRegion(const std::string& viewName, int id, const std::string& title, int left,
                                    int top, int right, int bottom) {
    // operator[] creates a missing list, so a view's first region also creates its list.
    auto& list = regions[targetKey(viewName)];
    auto region = std::find_if(list.begin(), list.end(), [id](const Region& r) { return r.id == id; });
    // A window without a region gets a new one at the end of the list.
    if (region == list.end()) {
        list.push_back(Region{});
        region = std::prev(list.end());
        region->id = id;
    }
    region->title = title;
    region->left = left;
    region->top = top;
    region->right = right;
    region->bottom = bottom;
}

void Overlays::destroyRegion(const std::string& viewName, int id) {
    auto entry = regions.find(targetKey(viewName));
    if (entry == regions.end())
        return;
    auto& list = entry->second;
    auto region = std::find_if(list.begin(), list.end(), [id](const Region& r) { return r.id == id; });
    if (region != list.end())
        list.erase(region);
    // An emptied list is removed so the file keeps no empty keys; if it was the shared list,
    // getShared becomes false.
    if (list.empty())
        regions.erase(entry);
}

}  // namespace quorin
