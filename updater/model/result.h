#pragma once

#include <optional>
#include <string>

namespace updater {

// Outcome of one engine step: the value and, on failure, the reason.
template <typename T>
struct Result {
  T value{};
  std::optional<std::string> message;
};

}  // namespace updater
