#pragma once
// Files made by others that tests read: ../shared/realdata beside the repository, or the folder that the
// environment variable QUORIN_REALDATA_DIR names. The folder is looked for once; when it is missing,
// every test that asks for a file in it fails with one message naming the folder, before any reader
// meets a missing file.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorin::test {

inline const std::filesystem::path& realDataFolder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("QUORIN_REALDATA_DIR");
        return std::filesystem::path(chosen && *chosen ? chosen : QUORIN_REALDATA_DIR).lexically_normal();
    }();
    static const bool present = [] {
        std::error_code ec;
        return std::filesystem::is_directory(folder, ec);
    }();
    if (!present)
        throw std::runtime_error("The real-data folder " + folder.string() +
                                 " is missing; tests that read real files need it");
    return folder;
}

inline std::filesystem::path realData(const std::string& relative) { return realDataFolder() / relative; }

}  // namespace quorin::test
