#pragma once
// A simulator folder with the plug-in binary laid out as the simulator finds it, loaded through its
// entry points as the simulator loads it.
#include "PluginModule.h"
#include "tests/support/TempDir.h"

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

    std::filesystem::path simulator() const { return dir.path() / "X-Plane"; }
    std::filesystem::path root() const { return simulator() / "Resources" / "plugins" / "Quorin"; }
    std::filesystem::path binary() const { return root() / "lin_x64" / "Quorin.xpl"; }

    // The lines of the plug-in's dated log file.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(root() / "logs")) {
            if (entry.path().filename().string().ends_with("-log.txt")) {
                std::ifstream in(entry.path());
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
            }
        }
        return lines;
    }

    TempDir dir{"quorin-plugin"};
};

inline bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace quorin::test
