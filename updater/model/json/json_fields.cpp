/*
 * Typed reads of JSON fields that throw TypeError naming the key and the type found when a
 * document has the wrong shape. The record parsers build their fields from these helpers.
 */
#include "model/json/json_fields.h"

#include <limits>

namespace updater::json_fields {

namespace {

std::string describe(const nlohmann::json& value) { return value.type_name(); }

}  // namespace

const nlohmann::json& object(const nlohmann::json& value, const char* what) {
  if (!value.is_object()) {
    throw TypeError(std::string(what) + ": expected an object, got " + describe(value));
  }
  return value;
}

const nlohmann::json& required(const nlohmann::json& object, const char* key) {
  // With nlohmann::json, find on a non-object returns end, so a non-object reads as a missing key.
  const auto it = object.find(key);
  if (it == object.end()) {
    throw TypeError(std::string("key \"") + key + "\" is missing");
  }
  return *it;
}

std::string requiredString(const nlohmann::json& object, const char* key) {
  const auto& value = required(object, key);
  if (!value.is_string()) {
    throw TypeError(std::string("key \"") + key + "\": expected a string, got " + describe(value));
  }
  return value.get<std::string>();
}

std::int64_t requiredInteger(const nlohmann::json& object, const char* key) {
  const auto& value = required(object, key);
  // Non-negative integers parse as unsigned. One above the int64 maximum, e.g.
  // 9223372036854775808, is refused rather than wrapped to a negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw TypeError(std::string("key \"") + key + "\": integer out of range");
    }
    return static_cast<std::int64_t>(number);
  }
  // Floats such as 1.5 are refused here; unsigned values were already returned above.
  if (!value.is_number_integer()) {
    throw TypeError(std::string("key \"") + key + "\": expected an integer, got " + describe(value));
  }
  return value.get<std::int64_t>();
}

std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return std::nullopt;
  }
  if (!it->is_string()) {
    throw TypeError(std::string("key \"") + key + "\": expected a string, got " + describe(*it));
  }
  return it->get<std::string>();
}

}  // namespace updater::json_fields
