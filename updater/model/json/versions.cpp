/*
 * Parses and writes the server's versions list. A missing or null "versions" key gives an empty
 * list, and any malformed release fails the whole list.
 */
#include "model/json/versions.h"

#include "model/json/json_fields.h"

namespace updater {

Versions Versions::fromJson(const nlohmann::json& json) {
  const auto& object = json_fields::object(json, "versions list");
  Versions result;
  const auto it = object.find("versions");
  // toJson always writes the key, so an empty list comes back out as an empty array, not as
  // absent.
  if (it == object.end() || it->is_null()) {
    return result;
  }
  if (!it->is_array()) {
    throw json_fields::TypeError(std::string("key \"versions\": expected an array, got ") + it->type_name());
  }
  result.versions.reserve(it->size());
  for (const auto& package : *it) {
    result.versions.push_back(PackageInfo::fromJson(package));
  }
  return result;
}

nlohmann::json Versions::toJson() const {
  auto packages = nlohmann::json::array();
  for (const auto& package : versions) {
    packages.push_back(package.toJson());
  }
  return {{"versions", std::move(packages)}};
}

}  // namespace updater
