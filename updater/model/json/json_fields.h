#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace updater::json_fields {

// Raised when a document does not have the shape of its record.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const nlohmann::json& object(const nlohmann::json& value, const char* what);
const nlohmann::json& required(const nlohmann::json& object, const char* key);
std::string requiredString(const nlohmann::json& object, const char* key);
std::int64_t requiredInteger(const nlohmann::json& object, const char* key);
// Absent and null both read as no value.
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);

}  // namespace updater::json_fields
