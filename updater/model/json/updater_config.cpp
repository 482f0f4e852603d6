/*
 * Reads and writes updater.json. A missing or null link falls back to the current.json or
 * versions.json address on QUORIN_UPDATE_HOST, which is fixed at build time, so the build stops
 * without it.
 */
#include "model/json/updater_config.h"

#include "model/json/json_fields.h"

#ifndef QUORIN_UPDATE_HOST
#error "QUORIN_UPDATE_HOST must name the update server"
#endif

namespace updater {

std::string UpdaterConfig::defaultUpdateInfoLink() {
  return std::string("https://") + QUORIN_UPDATE_HOST + "/quorin/current.json";
}

std::string UpdaterConfig::defaultVersionsInfoLink() {
  return std::string("https://") + QUORIN_UPDATE_HOST + "/quorin/versions.json";
}

UpdaterConfig UpdaterConfig::fromJson(const nlohmann::json& json) {
  const auto& object = json_fields::object(json, "updater config");
  return UpdaterConfig{
      json_fields::optionalString(object, "updateInfoLink").value_or(defaultUpdateInfoLink()),
      json_fields::optionalString(object, "versionsInfoLink").value_or(defaultVersionsInfoLink()),
  };
}

nlohmann::json UpdaterConfig::toJson() const {
  return {{"updateInfoLink", updateInfoLink}, {"versionsInfoLink", versionsInfoLink}};
}

}  // namespace updater
