/*
 * A variant-backed value that can hold null, a bool, 32- or 64-bit integers, a double, a string,
 * typed number lists, or nested lists and maps of itself. Equality and a strict ordering both look
 * at the held kind first and then the contents, recursing into lists and maps. Because of that
 * ordering, an EncodableValue can serve as the key type of EncodableMap.
 */
#pragma once
// The values that the standard method codec carries.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace tavlo {

// Declared ahead so that the list and map aliases, and through them Variant, can name the type.
class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

class EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                                 std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                                 std::vector<double>, EncodableList, EncodableMap>;

    // Holds std::monostate, which isNull reports as null, because a variant default-constructs its
    // first alternative.
    EncodableValue() = default;
    // Excluding EncodableValue itself leaves copying and moving to the implicit constructors
    // instead of this template. Any other argument that Variant can be built from selects its
    // alternative through std::variant's converting constructor.
    template <typename T>
        requires(!std::same_as<std::remove_cvref_t<T>, EncodableValue> && std::constructible_from<Variant, T &&>)
    EncodableValue(T&& value) : value_(std::forward<T>(value)) {}
    // A string literal is text, not a bool.
    EncodableValue(const char* text) : value_(std::string(text)) {}

    const Variant& variant() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value_);
    }
    // Null when the value holds another kind.
    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&value_);
    }

    // When the kinds match, lists and maps compare their sizes first and then their elements with
    // std::equal. That calls this operator on each list item, or on each map pair's key and value,
    // so the comparison recurses through nested values.
    friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
        if (a.value_.index() != b.value_.index())
            return false;
        return std::visit(
            [&b](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // Cannot throw, because the index check above means b holds the same alternative
                // as x.
                const T& y = std::get<T>(b.value_);
                if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, EncodableMap>)
                    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
                else
                    return x == y;
            },
            a.value_);
    }

    // Orders by kind first, then by value; keys of an EncodableMap.
    friend bool operator<(const EncodableValue& a, const EncodableValue& b) {
        // Kinds are ranked by their position in Variant, so any bool sorts before any int32 and
        // any int32 before any string, whatever the contents.
        if (a.value_.index() != b.value_.index())
            return a.value_.index() < b.value_.index();
        return std::visit(
            [&b](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                const T& y = std::get<T>(b.value_);
                // Map entries are compared pairwise using only operator<: first by key, and on
                // equal keys by value.
                if constexpr (std::is_same_v<T, EncodableMap>)
                    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                                        [](const auto& p, const auto& q) {
                                                            return p.first < q.first ||
                                                                   (!(q.first < p.first) && p.second < q.second);
                                                        });
                else if constexpr (std::is_same_v<T, std::monostate>)
                    return false;
                else
                    return std::lexicographical_compare(&x, &x + 1, &y, &y + 1);
            },
            a.value_);
    }

private:
    // Always holds exactly one alternative; every constructor shown sets it, so it is never left
    // unset.
    Variant value_;
};

}  // namespace tavlo
