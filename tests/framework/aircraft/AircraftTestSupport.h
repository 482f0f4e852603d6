#pragma once
// Helpers of the aircraft tests: files written into a temporary folder, the log's new lines, and a
// stand-in simulator with a plug-in whose root folder holds the door table.
#include "framework/core/logger/LogService.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::test {

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the logger wrote since this object was made. The logger writes into one folder per process.
class LogCapture {
public:
    LogCapture() {
        auto& log = yarlo::logger::LogService::getInstance();
        if (!log.isInitialised())
            log.init(folder().path(), yarlo::logger::LogService::debug);
        start_ = readFile(log.logFilePath()).size();
    }
    std::string text() const {
        return readFile(yarlo::logger::LogService::getInstance().logFilePath()).substr(start_);
    }

private:
    static TempDir& folder() {
        static TempDir dir("quorin-aircraft-log");
        return dir;
    }
    std::size_t start_ = 0;
};

inline std::filesystem::path realAcfPath() { return realData("acf/A321.acf"); }

// The stand-in simulator with the plug-in "Quorin" installed under <temp>/Quorin/lin_x64, so that the
// door table is <temp>/Quorin/aircraft.xml.
class SimulatorWithPlugin {
public:
    SimulatorWithPlugin() { reset(); }
    // Every test leaves the simulator without faults (calls off the main thread, unknown plug-ins).
    ~SimulatorWithPlugin() { EXPECT_EQ(simctl::threadFaults(), 0); }

    // A fresh simulator with the plug-in loaded.
    void reset() {
        simctl::reset();
        std::filesystem::create_directories(pluginRoot() / "lin_x64");
        const auto id = simctl::addPlugin({"Quorin", (pluginRoot() / "lin_x64" / "Quorin.xpl").string(), "sig", "d"});
        simctl::setCurrentPlugin(id);
    }
    std::filesystem::path pluginRoot() const { return dir.path() / "Quorin"; }
    std::filesystem::path doorTable() const { return pluginRoot() / "aircraft.xml"; }

    static void setText(const std::string& dataref, const std::string& text, std::size_t capacity) {
        std::vector<char> bytes(text.begin(), text.end());
        bytes.resize(std::max(bytes.size(), capacity), '\0');
        simctl::setBytes(dataref, bytes);
    }
    static void setIdentity(const std::string& author, const std::string& description) {
        setText("sim/aircraft/view/acf_author", author, 500);
        setText("sim/aircraft/view/acf_descrip", description, 260);
    }

    TempDir dir{"quorin-aircraft"};
};

}  // namespace quorin::test
