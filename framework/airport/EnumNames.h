#pragma once
// Text forms of the airport model's enumerations. Each enumeration lists its value names in value order
// from 0; the names are matched exactly, with case, and an unknown name reads as the value 0, invalid.
#include "framework/aircraft/AircraftWidthCode.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace yarlo {

template <typename Enum>
struct EnumNames;   // specialised with `static constexpr std::array<std::string_view, N> names`

template <>
struct EnumNames<AircraftWidthCode> {
    static constexpr std::array<std::string_view, 7> names{"invalid", "a", "b", "c", "d", "e", "f"};
};

// The name of a value; empty for a value that is no enumerator.
template <typename Enum>
constexpr std::string_view enumName(Enum value) {
    const auto index = static_cast<long long>(value);
    const auto& names = EnumNames<Enum>::names;
    return index >= 0 && index < static_cast<long long>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                       : std::string_view{};
}

// The value whose name is `text` exactly, or nothing.
template <typename Enum>
constexpr std::optional<Enum> enumFromName(std::string_view text) {
    const auto& names = EnumNames<Enum>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<Enum>(i);
    return std::nullopt;
}

// The value whose name is `text`, or invalid (0) when none is.
template <typename Enum>
constexpr Enum enumFromNameOrInvalid(std::string_view text) {
    return enumFromName<Enum>(text).value_or(static_cast<Enum>(0));
}

}  // namespace yarlo
