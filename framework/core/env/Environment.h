#pragma once
// Where things are: the run-time folders of the simulator and the plug-in.
#include <filesystem>

class Environment {
public:
    virtual const std::filesystem::path& getPluginBinaryPath() = 0;
    virtual const std::filesystem::path& getPluginRootPath() = 0;
    virtual const std::filesystem::path& getXPlaneRootPath() = 0;
    virtual const std::filesystem::path& getXPlanePrefsPath() = 0;
    virtual const std::filesystem::path& getResourcesPath() = 0;
    virtual const std::filesystem::path& getTempDirPath() = 0;

protected:
    ~Environment() = default;
};
