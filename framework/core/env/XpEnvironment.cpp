/*
 * Gives the plug-in's folders as the simulator reports them. Each getter fills its own member on
 * its first call, with an empty path meaning not yet computed. The derived paths build on others:
 * the root comes from the binary's folder, resources and temp come from the root, and prefs,
 * Custom Scenery and the scenery pack list come from the simulator root. getCustomSceneryPath and
 * getSceneryPacksIniPath are built anew on each call rather than kept.
 */
#include "framework/core/env/XpEnvironment.h"

#include <XPLMPlugin.h>
#include <XPLMUtilities.h>

#include <array>

namespace fs = std::filesystem;

namespace {
// The SDK writes paths of up to 512 bytes; leave room to spare.
constexpr std::size_t kPathBufferSize = 2048;
}

const fs::path& XpEnvironment::getPluginBinaryPath() {
    if (pluginBinaryPath_.empty()) {
        std::array<char, kPathBufferSize> buffer{};
        // The SDK writes the plug-in file's full path, and XPLMExtractFileAndPath cuts the buffer
        // in place, so the stored "binary path" is the folder holding the binary and the root is
        // that folder's parent.
        XPLMGetPluginInfo(XPLMGetMyID(), nullptr, buffer.data(), nullptr, nullptr);
        // Guarantees termination even if the SDK filled the whole buffer.
        buffer.back() = '\0';
        XPLMExtractFileAndPath(buffer.data());
        pluginBinaryPath_ = fs::path(buffer.data());
    }
    return pluginBinaryPath_;
}

const fs::path& XpEnvironment::getPluginRootPath() {
    if (pluginRootPath_.empty())
        pluginRootPath_ = getPluginBinaryPath().parent_path();
    return pluginRootPath_;
}

const fs::path& XpEnvironment::getXPlaneRootPath() {
    if (xplaneRootPath_.empty()) {
        std::array<char, kPathBufferSize> buffer{};
        XPLMGetSystemPath(buffer.data());
        buffer.back() = '\0';
        xplaneRootPath_ = fs::path(buffer.data());
    }
    return xplaneRootPath_;
}

const fs::path& XpEnvironment::getXPlanePrefsPath() {
    if (xplanePrefsPath_.empty())
        xplanePrefsPath_ = getXPlaneRootPath() / "Output" / "preferences";
    return xplanePrefsPath_;
}

const fs::path& XpEnvironment::getResourcesPath() {
    if (resourcesPath_.empty())
        resourcesPath_ = getPluginRootPath() / "resources";
    return resourcesPath_;
}

const fs::path& XpEnvironment::getTempDirPath() {
    if (tempDirPath_.empty()) {
        tempDirPath_ = getPluginRootPath() / "temp";
        std::error_code ec;
        const auto status = fs::status(tempDirPath_, ec);
        // A missing folder is the expected first-run case and goes on to be created; any other
        // status error throws.
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot read the temporary folder's status", tempDirPath_, ec);
        if (!fs::exists(status))
            fs::create_directories(tempDirPath_);
    }
    return tempDirPath_;
}

fs::path XpEnvironment::getCustomSceneryPath() { return getXPlaneRootPath() / "Custom Scenery"; }

fs::path XpEnvironment::getSceneryPacksIniPath() { return getCustomSceneryPath() / "scenery_packs.ini"; }

// Fills the simulator root and prefs on the main thread, so that later calls from workers only
// return the stored members.
void XpEnvironment::resolveForWorkers() {
    getXPlaneRootPath();
    getXPlanePrefsPath();
}
