#pragma once
// The host: the stand-in simulator with the plug-in loaded from a simulator folder, played by a scenario.
#include "FileSnapshot.h"
#include "FrameTimes.h"
#include "PluginModule.h"
#include "Scenario.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace simhost {

struct HostOptions {
    std::filesystem::path simulatorRoot;   // holds Resources/plugins/Quorin/lin_x64/Quorin.xpl
    std::filesystem::path outputFolder;    // screenshots
    std::FILE* report = stdout;            // where the narrative and the report go
    int screenWidth = 1280;
    int screenHeight = 720;
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();

    // Plays every step; false when a step failed or an expectation was not met (the reason is printed).
    bool play(const Scenario& scenario);
    // The closing report on standard output.
    void printReport() const;

    std::filesystem::path pluginRoot() const;

private:
    using Clock = std::chrono::steady_clock;

    bool run(const Step& step);
    void runFrames(int count);
    void startPlugin();
    void stopPlugin();
    void loadAircraft(const nlohmann::json& step);
    bool waitForAirports(const nlohmann::json& step);
    bool sendToPlugin(const nlohmann::json& step);
    bool expectSent(const nlohmann::json& step);
    void fly(const nlohmann::json& step);
    bool screenshot(const nlohmann::json& step);
    bool expectLog(const nlohmann::json& step) const;
    std::filesystem::path logFile() const;

    HostOptions options_;
    double framesPerSecond_ = 60.0;
    std::unique_ptr<PluginModule> plugin_;
    FrameTimes frames_;
    FrameTimes baseline_;   // the stand-in's own frames before the plug-in is loaded
    FileSnapshot before_;
    std::vector<std::filesystem::path> written_;
    std::optional<Clock::duration> indexTime_;
    bool warmStart_ = false;
    std::size_t sentSeen_ = 0;                 // plug-in messages already looked at by expectSent
    std::vector<std::string> screenshots_;
    struct Position {
        double latitude, longitude, elevation;
        float heading;
    };
    Position aircraft_{};
};

}  // namespace simhost
