#pragma once
// Runs the process-wide logger into a temporary folder for one test and reads back its lines.
#include "framework/core/logger/LogService.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <string>
#include <vector>

namespace quorin::test {

class LogCapture {
public:
    LogCapture() { yarlo::logger::LogService::getInstance().init(dir_.path() / "logs", yarlo::logger::LogService::info); }
    ~LogCapture() { yarlo::logger::LogService::getInstance().teardown(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines that contain `text`.
    std::vector<std::string> linesWith(const std::string& text) const {
        std::ifstream in(yarlo::logger::LogService::getInstance().logFilePath());
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    TempDir dir_{"quorin-camera-log"};
};

}  // namespace quorin::test
