#pragma once
// The plug-in's log file read back: lines by level, with the warnings and errors themselves.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace simhost {

struct LogSummary {
    std::map<std::string, int> linesByLevel;       // "info" -> count, in the level names the log writes
    std::vector<std::string> warningsAndErrors;     // whole lines of level warn, error or critical
    std::vector<std::string> lines;

    static LogSummary read(const std::filesystem::path& logFile);
    // Whether a line holds `text`.
    bool contains(const std::string& text) const;
};

}  // namespace simhost
