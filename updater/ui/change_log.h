#pragma once

#include <optional>
#include <string>

#include "model/json/version_info.h"
#include "model/json/versions.h"

namespace updater {

// The change logs of every release newer than the installed one, newest first.
std::string buildChangeLog(const std::optional<Versions>& remoteVersions,
                           const std::optional<VersionInfo>& localVersion);

}  // namespace updater
