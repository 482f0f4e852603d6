/*
 * Reads the plug-in's log line by line, keeping every line. It counts lines per level, taken from
 * the bracketed tag, and collects the warning and error lines. A missing file reads as an empty
 * summary.
 */
#include "LogSummary.h"

#include <algorithm>
#include <fstream>

namespace simhost {

LogSummary LogSummary::read(const std::filesystem::path& logFile) {
    LogSummary summary;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);) {
        summary.lines.push_back(line);
        // "[12.00.00] [tag:level] message"
        const auto open = line.find("] [");
        const auto close = open == std::string::npos ? open : line.find(']', open + 3);
        const auto colon = close == std::string::npos ? close : line.rfind(':', close);
        // Lines without the tag form are kept but not counted. A colon that lies before the tag,
        // as in "[12:00:00] [info] x", fails the colon < open test. For "[12.00.00] [ui:warn] x"
        // the level is "warn".
        if (colon == std::string::npos || colon < open)
            continue;
        const std::string level = line.substr(colon + 1, close - colon - 1);
        ++summary.linesByLevel[level];
        if (level == "warn" || level == "warning" || level == "error" || level == "critical")
            summary.warningsAndErrors.push_back(line);
    }
    return summary;
}

bool LogSummary::contains(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace simhost
