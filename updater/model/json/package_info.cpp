/*
 * Converts a release and its MD5 digests to and from the versions list's JSON. Parsing needs
 * version, md5 and link and throws TypeError otherwise. The change-log fields are optional, and
 * toJson writes them only when set, so absent and null both come back out as absent.
 */
#include "model/json/package_info.h"

#include "model/json/json_fields.h"

namespace updater {

PackageHashes PackageHashes::fromJson(const nlohmann::json& json) {
  // Each of the four digests must be present and a string; one missing platform fails the whole
  // release.
  const auto& object = json_fields::object(json, "md5");
  return PackageHashes{
      json_fields::requiredString(object, "package"),
      json_fields::requiredString(object, "windows"),
      json_fields::requiredString(object, "linux"),
      json_fields::requiredString(object, "macos"),
  };
}

nlohmann::json PackageHashes::toJson() const {
  return {{"package", package}, {"windows", windows}, {"linux", linux}, {"macos", macos}};
}

PackageInfo PackageInfo::fromJson(const nlohmann::json& json) {
  const auto& object = json_fields::object(json, "package");
  return PackageInfo{
      VersionInfo::fromJson(json_fields::required(object, "version")),
      PackageHashes::fromJson(json_fields::required(object, "md5")),
      json_fields::requiredString(object, "link"),
      json_fields::optionalString(object, "changeLogLink"),
      json_fields::optionalString(object, "changeLog"),
  };
}

nlohmann::json PackageInfo::toJson() const {
  nlohmann::json json = {{"version", version.toJson()}, {"md5", md5.toJson()}, {"link", link}};
  if (changeLogLink) {
    json["changeLogLink"] = *changeLogLink;
  }
  if (changeLog) {
    json["changeLog"] = *changeLog;
  }
  return json;
}

}  // namespace updater
