#pragma once
#include "framework/core/env/Environment.h"

// The environment as the simulator reports it. Each path is computed on its first request
// (on the main thread) and kept for good.
class XpEnvironment : public Environment {
public:
    const std::filesystem::path& getPluginBinaryPath() override;
    const std::filesystem::path& getPluginRootPath() override;
    const std::filesystem::path& getXPlaneRootPath() override;
    const std::filesystem::path& getXPlanePrefsPath() override;
    const std::filesystem::path& getResourcesPath() override;
    const std::filesystem::path& getTempDirPath() override;

    // "Custom Scenery" under the simulator root, and its scenery pack list.
    std::filesystem::path getCustomSceneryPath();
    std::filesystem::path getSceneryPacksIniPath();

    // Computes every path a worker thread reads, so that workers only ever read filled entries.
    void resolveForWorkers();

    virtual ~XpEnvironment() = default;

private:
    std::filesystem::path pluginBinaryPath_;
    std::filesystem::path pluginRootPath_;
    std::filesystem::path xplaneRootPath_;
    std::filesystem::path xplanePrefsPath_;
    std::filesystem::path resourcesPath_;
    std::filesystem::path tempDirPath_;
};
