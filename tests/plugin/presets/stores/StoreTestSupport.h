#pragma once
// Small helpers of the store tests: whole files as bytes, folder listings and a captured log.
#include "framework/core/logger/LogService.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace quorin::test {

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every name in a folder, hidden ones included (left-over temporary files show up here).
inline std::set<std::string> entryNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Starts the logger in a folder of its own for one test and reads back what was logged.
class LogCapture {
public:
    LogCapture() { yarlo::logger::LogService::getInstance().init(dir_.path(), yarlo::logger::LogService::trace); }
    ~LogCapture() { yarlo::logger::LogService::getInstance().teardown(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return readBytes(yarlo::logger::LogService::getInstance().logFilePath()); }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    TempDir dir_{"quorin-store-log"};
};

}  // namespace quorin::test
