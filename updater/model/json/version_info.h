#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace updater {

// One release's version; also the whole of "version.json".
struct VersionInfo {
  std::string version;
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t revision = 0;
  std::int64_t buildNumber = 0;  // the only thing that orders releases
  std::optional<std::string> link;

  static VersionInfo fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
};

}  // namespace updater
