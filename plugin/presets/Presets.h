#pragma once
// The preset store: named view points as one JSON file per view, grouped by aircraft id and
// viewing mode or by airport, in the shipped root, the user root and, for airports of custom
// scenery, the scenery pack's own folder. It keeps the three name lists of the menu structure.
//
// Every name that becomes part of a path (view names, aircraft ids, airport idents) must be one
// plain path component; anything else is refused. No file-system or JSON error leaves the store:
// operations log it and answer false or an empty result. Unreadable or malformed preset files are
// logged and treated as absent, so they appear in no list.
#include "plugin/camera/ViewPoint.h"
#include "plugin/camera/ViewingMode.h"
#include "plugin/presets/ViewLists.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin {

class Presets {
public:
    using Views = ViewLists;
    template <typename Kind>
    using NamedViewPoints = std::vector<std::pair<std::string, std::shared_ptr<Kind>>>;

    Presets(std::filesystem::path defaultPresetsPath, std::filesystem::path userPresetsPath);

    // The name list of the mode; null for notSet.
    std::vector<std::string>* getList(ViewingMode mode);

    // <aircraft id>/"interior", <aircraft id>/"exterior", <airport id>, or empty for notSet.
    static std::filesystem::path getRelativePath(ViewingMode mode, const std::string& aircraftId,
                                                 const std::string& airportId);

    // The names of the readable presets in <root>/<first level>/<second level> of the shipped and
    // then the user root, each once, in listing order. The second level "interior" or "exterior"
    // reads interior or exterior presets, an empty one world presets.
    void loadDir(const std::string& firstLevel, const std::string& secondLevel, std::vector<std::string>& output);

    void loadAircraft(const std::string& aircraftId);
    // The world list: "Tower", the runway view names, the saved presets of the airport, then
    // those of the custom folder (<custom folder>/<airport id>) that are not cinema files.
    void loadAirport(const std::string& airportId, const std::vector<std::string>& runwayViewNames,
                     const std::filesystem::path& customFolder);

    nlohmann::json getJson() const;

    // Writes the user copy; the view point must be of the mode's kind.
    bool saveViewPoint(ViewingMode mode, const std::shared_ptr<ViewPoint>& viewPoint, const std::string& name,
                       const std::string& aircraftId, const std::string& airportId);
    // The user copy, else the shipped one, else (world) the custom folder's; empty when none.
    std::shared_ptr<ViewPoint> getViewPoint(ViewingMode mode, const std::string& name, const std::string& aircraftId,
                                            const std::string& airportId);
    // Removes the user copy. The name stays in the list while another preset or a generated
    // world view of that name remains.
    bool removeViewPoint(ViewingMode mode, const std::string& name, const std::string& aircraftId,
                         const std::string& airportId);
    bool checkIsUserPreset(ViewingMode mode, const std::string& name, const std::string& aircraftId,
                           const std::string& airportId);
    bool renameViewPoint(ViewingMode mode, const std::string& aircraftId, const std::string& airportId,
                         const std::string& oldName, const std::string& newName);

    // Every readable preset of the aircraft's mode, in list order.
    template <typename Kind>
    NamedViewPoints<Kind> getNamedViewPoints(const std::string& aircraftId, ViewingMode mode);
    NamedViewPoints<InteriorViewPoint> getInteriorViewPoints(const std::string& aircraftId);
    NamedViewPoints<ExteriorViewPoint> getExteriorViewPoints(const std::string& aircraftId);

    // "New" and the mode's name, followed by 1 to 99 when taken in the folder; after that five
    // random characters.
    std::string generateViewName(ViewingMode mode, const std::filesystem::path& folder);
    static std::string generateRandomString(int length);

private:
    // The preset files read during one listing, each read once: file → view point (empty when unreadable).
    using FileReads = std::map<std::filesystem::path, std::shared_ptr<ViewPoint>>;
    static std::shared_ptr<ViewPoint> readOnce(FileReads& reads, ViewingMode mode, const std::filesystem::path& file);

    // The relative folder with its ids checked, or none (logged).
    std::optional<std::filesystem::path> checkedRelativePath(ViewingMode mode, const std::string& aircraftId,
                                                             const std::string& airportId) const;
    // The ids checked and the name a plain path component: <relative folder>/<name>".json".
    std::optional<std::filesystem::path> presetPath(ViewingMode mode, const std::string& name,
                                                    const std::string& aircraftId,
                                                    const std::string& airportId) const;
    // Whether a preset of the name remains for the mode once the user copy is gone.
    bool hasOtherSource(ViewingMode mode, const std::string& name, const std::filesystem::path& relativeFile) const;
    // Appends the names of the readable presets of one folder.
    void appendNames(const std::filesystem::path& folder, ViewingMode mode, std::vector<std::string>& output,
                     bool skipCinemaFiles, FileReads& reads) const;
    void listNames(const std::string& firstLevel, const std::string& secondLevel, std::vector<std::string>& output,
                   FileReads& reads) const;
    // getViewPoint's search over the roots, for a checked relative file.
    std::shared_ptr<ViewPoint> findViewPoint(ViewingMode mode, const std::filesystem::path& relativeFile,
                                             FileReads& reads) const;

    std::filesystem::path defaultPresetsPath;
    std::filesystem::path userPresetsPath;
    std::filesystem::path customAirportPresetsPath;
    Views views;
    // "Tower" and the runway view names of the current airport: world views the camera generates.
    std::vector<std::string> generatedWorldNames;
};

}  // namespace quorin
