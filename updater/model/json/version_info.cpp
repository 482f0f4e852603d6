/*
 * Converts a release version to and from JSON: the text, the four numbers and an optional link.
 * Every field but link is required, and toJson omits link when it is unset.
 */
#include "model/json/version_info.h"

#include "model/json/json_fields.h"

namespace updater {

VersionInfo VersionInfo::fromJson(const nlohmann::json& json) {
  const auto& object = json_fields::object(json, "version");
  return VersionInfo{
      json_fields::requiredString(object, "version"),
      json_fields::requiredInteger(object, "major"),
      json_fields::requiredInteger(object, "minor"),
      json_fields::requiredInteger(object, "revision"),
      json_fields::requiredInteger(object, "buildNumber"),
      json_fields::optionalString(object, "link"),
  };
}

nlohmann::json VersionInfo::toJson() const {
  nlohmann::json json = {{"version", version},
                         {"major", major},
                         {"minor", minor},
                         {"revision", revision},
                         {"buildNumber", buildNumber}};
  if (link) {
    json["link"] = *link;
  }
  return json;
}

}  // namespace updater
