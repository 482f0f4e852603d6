#pragma once
// A file beside the airport cache's data that exists while a write transaction may change it. Some
// damage is met only by a write, and LMDB then ends the process (its own assertions) or faults on a page
// it trusts. A start that finds the file knows that the last run ended inside a write: the cache is made
// anew instead of being met again, so that such damage costs at most one start.
#include <filesystem>

namespace yarlo {

class CacheWriteMark {
public:
    static constexpr const char* kFileName = "write-in-progress";

    // Creates the file in the cache's folder; throws std::filesystem::filesystem_error when it cannot.
    explicit CacheWriteMark(std::filesystem::path folder);
    // Removes it.
    ~CacheWriteMark();
    CacheWriteMark(const CacheWriteMark&) = delete;
    CacheWriteMark& operator=(const CacheWriteMark&) = delete;

    // Whether a run ended while it wrote to the cache in `folder`.
    static bool isLeftIn(const std::filesystem::path& folder);
    static void removeFrom(const std::filesystem::path& folder);

private:
    std::filesystem::path file_;
};

}  // namespace yarlo
