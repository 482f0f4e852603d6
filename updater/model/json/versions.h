#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "model/json/package_info.h"

namespace updater {

// The versions list that the update server publishes.
struct Versions {
  std::vector<PackageInfo> versions;

  static Versions fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
};

}  // namespace updater
