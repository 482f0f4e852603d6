#pragma once
// The update check against the maker's servers, and the start of the updater program.
#include <filesystem>
#include <string>

namespace quorin::utilities {

// Where the check asks: a reachability probe, then the update manifest (unless "updater.json" names one).
struct UpdateAddresses {
    std::string probe;
    std::string manifest;
};

// The build's own addresses (https, hosts set at build time).
UpdateAddresses defaultUpdateAddresses();

// Whether the manifest names a build newer than this plug-in's. Raises when the plug-in's own
// "updater.json" cannot be read or is malformed; anything wrong with the answer from the network means
// no update.
bool checkForUpdates(std::filesystem::path pluginRoot);
bool checkForUpdates(const std::filesystem::path& pluginRoot, const UpdateAddresses& addresses);

// The updater program inside the plug-in folder.
std::filesystem::path updaterProgramPath(const std::filesystem::path& pluginRoot);

// Linux: replaces the simulator's process with the updater; returns only when that failed, after asking
// the simulator to quit. Windows: starts the updater as a process of its own and, once it started, asks
// the simulator to quit.
void exitAndUpdate(std::filesystem::path pluginRoot);

}  // namespace quorin::utilities
