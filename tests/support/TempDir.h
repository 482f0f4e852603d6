/*
 * Gives a test a folder named from the prefix and two random numbers, and deletes it on
 * destruction; copying is disabled, so only one object ever removes it.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <filesystem>
#include <random>
#include <string>

namespace quorin::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "quorin-test") {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Owner rights are restored on the folder itself first, so remove_all can clear it even if
        // a test made it read-only; both calls report into ec, so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace quorin::test
