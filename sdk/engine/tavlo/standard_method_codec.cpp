/*
 * Converts EncodableValue trees to and from a tagged binary form. Each value is written as a type
 * byte followed by its payload. Writer appends to a caller-owned vector by dispatching on the
 * variant's alternative, recursing into lists and maps. Reader walks a byte range with a single
 * cursor, and every read checks the bytes left, the nesting depth and any alignment before
 * consuming input. Alignment on both sides is measured from the first byte of the whole message,
 * so encoding starts with an empty vector and decoding uses one Reader from the message's first
 * byte. The public functions decode only when the bytes hold exactly one value, or one method
 * call.
 */
#include "tavlo/standard_method_codec.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace tavlo {

namespace {

// One tag byte per kind. Value 5 has no entry, so a tag of 5 or of anything above 13 falls to the
// default case in Reader::read and the decode fails.
enum Type : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUInt8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
};

// Deeper nesting than this is refused rather than followed down the stack.
constexpr int kMaxDepth = 64;

// Holds a reference to the output vector and only appends to it. Each writeAlternative overload
// handles one Variant alternative.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void write(const EncodableValue& value) {
        std::visit([this](const auto& v) { writeAlternative(v); }, value.variant());
    }

private:
    void byte(std::uint8_t b) { out_.push_back(b); }
    // Copies the value's object representation as it is, so the payload is sizeof(T) bytes in the
    // host's byte order.
    template <typename T>
    void raw(T v) {
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        out_.insert(out_.end(), bytes, bytes + sizeof(T));
    }
    // For example, a length of 10 is written as the single byte 10, a length of 300 as 254
    // followed by two bytes, and a length of 70000 as 255 followed by four bytes.
    void size(std::size_t n) {
        if (n < 254) {
            byte(static_cast<std::uint8_t>(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw(static_cast<std::uint16_t>(n));
        } else {
            byte(255);
            raw(static_cast<std::uint32_t>(n));
        }
    }
    // Pads with zero bytes until the output length is a multiple of alignment. For example, with 2
    // bytes written, align(8) adds 6 bytes so the next item starts at offset 8.
    void align(std::size_t alignment) {
        while (out_.size() % alignment != 0)
            byte(0);
    }
    // The padding comes after the count, so the reader must read the length before it aligns. For
    // example, two int64 values at the start of a message take the tag, one count byte, 6 padding
    // bytes and then 16 bytes of data.
    template <typename T>
    void numberList(Type type, const std::vector<T>& list) {
        byte(type);
        size(list.size());
        align(sizeof(T));
        for (T v : list)
            raw(v);
    }

    void writeAlternative(std::monostate) { byte(kNull); }
    void writeAlternative(bool v) { byte(v ? kTrue : kFalse); }
    // Integers get no padding and follow their tag byte directly.
    void writeAlternative(std::int32_t v) { byte(kInt32), raw(v); }
    void writeAlternative(std::int64_t v) { byte(kInt64), raw(v); }
    // Only the payload is aligned. A double at the start of a message takes its tag at offset 0, 7
    // padding bytes, then 8 value bytes, for 16 bytes in total.
    void writeAlternative(double v) { byte(kFloat64), align(8), raw(v); }
    // The length counts bytes, and no terminator is written.
    void writeAlternative(const std::string& v) {
        byte(kString);
        size(v.size());
        out_.insert(out_.end(), v.begin(), v.end());
    }
    // Byte lists are laid out like strings, with no padding, since each element is a single byte.
    void writeAlternative(const std::vector<std::uint8_t>& v) {
        byte(kUInt8List);
        size(v.size());
        out_.insert(out_.end(), v.begin(), v.end());
    }
    void writeAlternative(const std::vector<std::int32_t>& v) { numberList(kInt32List, v); }
    void writeAlternative(const std::vector<std::int64_t>& v) { numberList(kInt64List, v); }
    void writeAlternative(const std::vector<double>& v) { numberList(kFloat64List, v); }
    // Writes the count and then each item in full, with no padding of its own.
    void writeAlternative(const EncodableList& v) {
        byte(kList);
        size(v.size());
        for (const auto& item : v)
            write(item);
    }
    // Entries come out in std::map order, which is EncodableValue's operator<, with each key
    // written directly before its value.
    void writeAlternative(const EncodableMap& v) {
        byte(kMap);
        size(v.size());
        for (const auto& [key, item] : v) {
            write(key);
            write(item);
        }
    }

    // A reference, so the vector must outlive the Writer.
    std::vector<std::uint8_t>& out_;
};

// Reads values from a byte range; every read is checked against the end, and a failed read leaves
// the reader failed for good.
class Reader {
public:
    // Does not copy the data, so the bytes must stay valid while the reader is used.
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Lets callers reject trailing bytes after the last value.
    bool atEnd() const { return pos_ == size_; }

    // The top-level value is read at depth 0 and each container's items at one deeper. A read at
    // depth 65 fails before consuming its type byte.
    std::optional<EncodableValue> read(int depth = 0) {
        std::uint8_t type;
        if (depth > kMaxDepth || !byte(type))
            return std::nullopt;
        switch (type) {
        case kNull: return EncodableValue();
        case kTrue: return EncodableValue(true);
        case kFalse: return EncodableValue(false);
        // Integers are read without alignment and doubles with it, matching Writer.
        case kInt32: return number<std::int32_t>(false);
        case kInt64: return number<std::int64_t>(false);
        case kFloat64: return number<double>(true);
        // The bytes are copied as they are; nothing checks them as text.
        case kString: {
            std::string text;
            if (!bytes(text))
                return std::nullopt;
            return EncodableValue(std::move(text));
        }
        case kUInt8List: {
            std::vector<std::uint8_t> list;
            if (!bytes(list))
                return std::nullopt;
            return EncodableValue(std::move(list));
        }
        case kInt32List: return numberList<std::int32_t>();
        case kInt64List: return numberList<std::int64_t>();
        case kFloat64List: return numberList<double>();
        case kList: {
            std::size_t n;
            // Every item needs at least its type byte, so a count above the bytes left fails
            // before reserve. For example, a count of 1000 with 10 bytes left is refused.
            if (!length(n, 1))
                return std::nullopt;
            EncodableList list;
            list.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                auto item = read(depth + 1);
                if (!item)
                    return std::nullopt;
                list.push_back(std::move(*item));
            }
            return EncodableValue(std::move(list));
        }
        case kMap: {
            std::size_t n;
            // Each entry needs at least one byte for its key and one for its value, so the count
            // may be at most half the bytes left.
            if (!length(n, 2))
                return std::nullopt;
            EncodableMap map;
            for (std::size_t i = 0; i < n; ++i) {
                auto key = read(depth + 1);
                if (!key)
                    return std::nullopt;
                auto item = read(depth + 1);
                if (!item)
                    return std::nullopt;
                // A repeated key keeps the last value read. For example, entries "a"→1 then "a"→2
                // decode to a map with the single entry "a"→2.
                map.insert_or_assign(std::move(*key), std::move(*item));
            }
            return EncodableValue(std::move(map));
        }
        // Any tag byte without a case, including 5 and 14 to 255.
        default: return std::nullopt;
        }
    }

private:
    // Never underflows, because pos_ only moves forward after a check that enough bytes are left.
    std::size_t left() const { return size_ - pos_; }

    bool byte(std::uint8_t& out) {
        if (left() < 1)
            return false;
        out = data_[pos_++];
        return true;
    }
    template <typename T>
    bool raw(T& out) {
        if (left() < sizeof(T))
            return false;
        std::memcpy(&out, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    // Padding is measured from the start of data, matching Writer. With pos_ 2 and alignment 8, (8
    // − 2) % 8 = 6 bytes are skipped; with pos_ 8, (8 − 0) % 8 = 0. The skipped bytes are not
    // checked.
    bool align(std::size_t alignment) {
        const std::size_t padding = (alignment - pos_ % alignment) % alignment;
        if (left() < padding)
            return false;
        pos_ += padding;
        return true;
    }
    // A length whose items cannot fit in the bytes left (each at least `minItemBytes`) is refused
    // before anything is allocated for it.
    bool length(std::size_t& n, std::size_t minItemBytes) {
        std::uint8_t first;
        if (!byte(first))
            return false;
        if (first < 254) {
            n = first;
        } else if (first == 254) {
            std::uint16_t v;
            if (!raw(v))
                return false;
            n = v;
        } else {
            std::uint32_t v;
            if (!raw(v))
                return false;
            n = v;
        }
        // Dividing the bytes left, instead of multiplying n, keeps the check free of overflow.
        return n <= left() / minItemBytes;
    }
    template <typename Container>
    bool bytes(Container& out) {
        std::size_t n;
        if (!length(n, 1))
            return false;
        // Stays within the data, because length with a minimum of 1 guarantees that n is at most
        // left().
        out.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    template <typename T>
    std::optional<EncodableValue> number(bool aligned) {
        T v;
        if ((aligned && !align(sizeof(T))) || !raw(v))
            return std::nullopt;
        return EncodableValue(v);
    }
    template <typename T>
    std::optional<EncodableValue> numberList() {
        std::size_t n;
        if (!length(n, 1) || !align(sizeof(T)) || n > left() / sizeof(T))
            return std::nullopt;
        std::vector<T> list(n);
        // Skipped for an empty list, since data() of an empty vector may be null, and memcpy must
        // not be given a null pointer even for zero bytes.
        if (n != 0)
            std::memcpy(list.data(), data_ + pos_, n * sizeof(T));
        pos_ += n * sizeof(T);
        return EncodableValue(std::move(list));
    }

    const std::uint8_t* data_;
    std::size_t size_;
    // Offset of the next unread byte from data_, between 0 and size_.
    std::size_t pos_ = 0;
};

}  // namespace

// Starts from an empty vector, so alignment is counted from the value's first byte.
std::vector<std::uint8_t> StandardMethodCodec::encodeValue(const EncodableValue& value) {
    std::vector<std::uint8_t> out;
    Writer(out).write(value);
    return out;
}

// A null pointer is accepted only with size 0; it then fails at the first byte read, without being
// dereferenced. Any byte left after the value makes the decode fail.
std::optional<EncodableValue> StandardMethodCodec::decodeValue(const std::uint8_t* data, std::size_t size) {
    if (!data && size != 0)
        return std::nullopt;
    Reader reader(data, size);
    auto value = reader.read();
    if (!value || !reader.atEnd())
        return std::nullopt;
    return value;
}

// Both values go into one vector, so padding in the arguments counts from the first byte of the
// method name.
std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    std::vector<std::uint8_t> out;
    Writer writer(out);
    writer.write(EncodableValue(call.method));
    writer.write(call.arguments);
    return out;
}

// A single Reader covers the name and the arguments, so alignment positions match what
// encodeMethodCall wrote. The name must decode as a string; the arguments may be any kind,
// including null.
std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const std::uint8_t* data, std::size_t size) {
    if (!data && size != 0)
        return std::nullopt;
    Reader reader(data, size);
    auto method = reader.read();
    if (!method || !method->is<std::string>())
        return std::nullopt;
    auto arguments = reader.read();
    if (!arguments || !reader.atEnd())
        return std::nullopt;
    // getIf returns non-null here because is<std::string> was checked above.
    return MethodCall{*method->getIf<std::string>(), std::move(*arguments)};
}

}  // namespace tavlo
