#pragma once
// Runs the process-wide logger into a temporary folder for one test and reads back its lines.
#include "framework/core/logger/LogService.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <string>
#include <vector>

namespace quorin::test {

class LogLines {
public:
    explicit LogLines(yarlo::logger::LogService::Level threshold = yarlo::logger::LogService::trace) {
        yarlo::logger::LogService::getInstance().init(dir_.path() / "logs", threshold);
    }
    ~LogLines() { yarlo::logger::LogService::getInstance().teardown(); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lines that contain `text`.
    std::vector<std::string> with(const std::string& text) const {
        std::ifstream in(yarlo::logger::LogService::getInstance().logFilePath());
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    TempDir dir_{"quorin-log"};
};

}  // namespace quorin::test
