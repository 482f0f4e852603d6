#pragma once
// A simulator folder with the plug-in binary laid out as the simulator finds it, loaded through its
// entry points as the simulator loads it.
#include "PluginModule.h"
#include "tests/support/TempDir.h"

#include <simctl/planes.h>
#include <simctl/screen.h>
#include <simctl/sim.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

class PluginFolder {
public:
    PluginFolder() {
        namespace fs = std::filesystem;
        fs::create_directories(root() / "lin_x64");
        fs::create_directories(root() / "resources" / "tavlo_assets");
        fs::create_directories(simulator() / "Output" / "preferences");
        for (const char* shipped : {"objects", "cinema", "presets"})
            fs::create_directory_symlink(fs::path(QUORIN_PACKAGE_DIR) / shipped, root() / shipped);
        fs::copy_file(fs::path(QUORIN_PACKAGE_DIR) / "resources" / "loading.png", root() / "resources" / "loading.png");
        fs::create_symlink(QUORIN_PLUGIN_BINARY, binary());
        std::ofstream(root() / "lin_x64" / "icudtl.dat") << "icu";
        simctl::reset();
        simctl::setSystemRoot(simulator());
        simctl::setScreenSize(1920, 1080);
    }

    // The real airliner as the user's aircraft.
    std::filesystem::path placeRealAircraft() const {
        const auto acf = simulator() / "Aircraft" / "A321" / "A321.acf";
        std::filesystem::create_directories(acf.parent_path());
        std::filesystem::copy_file(std::filesystem::path(QUORIN_REALDATA_DIR) / "acf" / "A321.acf", acf);
        simctl::setUserAircraftModel(acf);
        return acf;
    }

    std::filesystem::path simulator() const { return dir.path() / "X-Plane"; }
    std::filesystem::path root() const { return simulator() / "Resources" / "plugins" / "Quorin"; }
    std::filesystem::path binary() const { return root() / "lin_x64" / "Quorin.xpl"; }

    // The lines of the plug-in's dated log file.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(root() / "logs")) {
            const auto name = entry.path().filename().string();
            if (name.ends_with("-log.txt") && name != "last-log.txt") {
                std::ifstream in(entry.path());
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
            }
        }
        return lines;
    }

    TempDir dir{"quorin-plugin"};
};

// Register and release calls of the same kind made to the stand-in, for checking that nothing stays registered.
inline const std::vector<std::pair<std::string, std::string>> kRegistrations = {
    {"XPLMRegisterKeySniffer", "XPLMUnregisterKeySniffer"},
    {"XPLMRegisterCommandHandler", "XPLMUnregisterCommandHandler"},
    {"XPLMCreateFlightLoop", "XPLMDestroyFlightLoop"},
    {"XPLMCreateWindowEx", "XPLMDestroyWindow"},
    {"XPLMRegisterDrawCallback", "XPLMUnregisterDrawCallback"},
    {"XPLMCreateMenu", "XPLMDestroyMenu"},
};

// Lines of the plug-in's own tag and the logger's last line, in order.
inline std::vector<std::string> lifeLines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        const auto at = line.find("] [plugin:");
        if (at != std::string::npos)
            found.push_back(line.substr(line.find("] ", at + 2) + 2));
        else if (line.find("End of log") != std::string::npos)
            found.push_back("End of log");
    }
    return found;
}

inline bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace quorin::test
