#pragma once
// The overlay regions: rectangles of the screen tied to interior views, one list per view or one
// shared list for all views, kept in "overlays.json" in the product's preferences folder.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorin {

class Overlays {
public:
    // The window id of a region read from the file that no overlay window shows yet. Overlay
    // windows take non-negative ids, so a new window can never claim a stored region.
    static constexpr int kNoWindow = -1;

    struct Region {
        std::string title;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int id = kNoWindow;
    };

    explicit Overlays(std::filesystem::path folder);

    // Replaces the regions with those of the file. A missing file changes nothing; an unreadable
    // or malformed one is logged, changes nothing and is kept as "overlays.json.bak". An error
    // while examining the folder raises std::filesystem::filesystem_error.
    void load();

    // Writes every region to the file, replacing it whole. A folder that cannot be examined or
    // created raises std::filesystem::filesystem_error; a failed write is logged, leaves the old
    // file as it was and gives false.
    bool save();

    bool getShared() const;
    // Shares the view's list with every view (true) or gives the shared list back to the view
    // (false), then saves.
    void setShared(bool shared, const std::string& viewName);

    // The list of the view (the shared list while shared), or null. The pointer stays valid
    // until that list is removed.
    std::vector<Region>* getRegions(const std::string& viewName);

    void createOrUpdateRegion(const std::string& viewName, int id, const std::string& title, int left, int top,
                              int right, int bottom);
    // Removes the window's region; a list left empty is removed, which ends the shared mode
    // when it was the shared list.
    void destroyRegion(const std::string& viewName, int id);

private:
    const std::string& targetKey(const std::string& viewName) const;
    std::filesystem::path filePath() const;

    std::string sharedKey = "*shared*";
    std::string fileName = "overlays.json";
    std::filesystem::path folder;
    std::map<std::string, std::vector<Region>> regions;
};

}  // namespace quorin
