#pragma once
// The engine's standard binary encoding of values and method calls.
//
// Each value is a type byte followed by its data, little-endian. Lengths take one byte below 254,
// else 254 and two bytes, or 255 and four bytes. Doubles and the elements of 4- and 8-byte number
// lists start at a multiple of their size from the start of the message. A method call is the method
// name (a string value) followed by the arguments value.
#include "tavlo/encodable_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlo {

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

class StandardMethodCodec {
public:
    static std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call);
    // Empty when the bytes are not exactly one method call.
    static std::optional<MethodCall> decodeMethodCall(const std::uint8_t* data, std::size_t size);

    static std::vector<std::uint8_t> encodeValue(const EncodableValue& value);
    static std::optional<EncodableValue> decodeValue(const std::uint8_t* data, std::size_t size);
};

}  // namespace tavlo
