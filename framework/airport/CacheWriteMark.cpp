#include "framework/airport/CacheWriteMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace yarlo {

CacheWriteMark::CacheWriteMark(std::filesystem::path folder) : file_(std::move(folder) / kFileName) {
    // Its presence is all it says: a process that dies leaves it in the file system, whatever its
    // buffers held.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0664);
    if (fd < 0)
        throw std::filesystem::filesystem_error("cannot mark a write to the airport cache", file_,
                                                std::error_code(errno, std::generic_category()));
    ::close(fd);
}

CacheWriteMark::~CacheWriteMark() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

bool CacheWriteMark::isLeftIn(const std::filesystem::path& folder) {
    std::error_code ignored;
    return std::filesystem::exists(folder / kFileName, ignored);
}

void CacheWriteMark::removeFrom(const std::filesystem::path& folder) { std::filesystem::remove(folder / kFileName); }

}  // namespace yarlo
