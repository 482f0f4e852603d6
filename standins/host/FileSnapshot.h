#pragma once
// The files under a folder with their sizes and times, to list what a run wrote.
#include <filesystem>
#include <map>
#include <vector>

namespace simhost {

class FileSnapshot {
public:
    static FileSnapshot take(const std::filesystem::path& root);
    // Files that are new or changed in `after`, relative to the root, sorted.
    std::vector<std::filesystem::path> writtenSince(const FileSnapshot& before) const;

private:
    struct Stamp {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::filesystem::path, Stamp> files_;
};

}  // namespace simhost
