#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/json/version_info.h"

namespace updater {

// MD5 digests of one release, lower-case hexadecimal.
struct PackageHashes {
  std::string package;
  std::string windows;
  std::string linux;
  std::string macos;

  static PackageHashes fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
};

// One downloadable release of the versions list.
struct PackageInfo {
  VersionInfo version;
  PackageHashes md5;
  std::string link;
  std::optional<std::string> changeLogLink;
  std::optional<std::string> changeLog;

  static PackageInfo fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
};

}  // namespace updater
