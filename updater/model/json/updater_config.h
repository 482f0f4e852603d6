#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace updater {

// "updater.json": the update links shared with the plug-in.
struct UpdaterConfig {
  std::string updateInfoLink;
  std::string versionsInfoLink;

  static std::string defaultUpdateInfoLink();
  static std::string defaultVersionsInfoLink();

  static UpdaterConfig fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
};

}  // namespace updater
