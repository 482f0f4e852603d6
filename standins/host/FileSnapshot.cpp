/*
 * Records the size and last write time of each regular file under a root, keyed by its path
 * relative to the root. Two such records are compared to find the files that are new or changed.
 */
#include "FileSnapshot.h"

namespace simhost {

FileSnapshot FileSnapshot::take(const std::filesystem::path& root) {
    FileSnapshot snapshot;
    std::error_code ec;
    // A directory error ends the walk early and keeps what was found so far. A file whose type,
    // size or time cannot be read is left out. Files that disappear between snapshots are never
    // reported.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code statError;
        if (!it->is_regular_file(statError))
            continue;
        const Stamp stamp{it->file_size(statError), it->last_write_time(statError)};
        if (!statError)
            snapshot.files_[std::filesystem::relative(it->path(), root)] = stamp;
    }
    return snapshot;
}

std::vector<std::filesystem::path> FileSnapshot::writtenSince(const FileSnapshot& before) const {
    std::vector<std::filesystem::path> written;
    for (const auto& [path, stamp] : files_) {
        const auto old = before.files_.find(path);
        if (old == before.files_.end() || !(old->second == stamp))
            written.push_back(path);
    }
    return written;
}

}  // namespace simhost
