// The engine client library: standard method codec and text-editing model.
#include <tavlo/standard_method_codec.h>
#include <tavlo/text_input_model.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using tavlo::EncodableList;
using tavlo::EncodableMap;
using tavlo::EncodableValue;
using tavlo::MethodCall;
using tavlo::StandardMethodCodec;
using Bytes = std::vector<std::uint8_t>;

// Each value is a type byte followed by its payload in little-endian order. For example, int32 -2
// is fe ff ff ff, and int64 0x0102030405060708 is 08 down to 01. The string "hé" has a length of 3
// because é takes two UTF-8 bytes. The int32 list is a count of 1, two padding bytes that align
// the element to offset 4, then 1. Lists and maps are a count followed by their encoded entries.
TEST(StandardMethodCodec, EncodesKnownBytes) {
    struct Case {
        EncodableValue value;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {EncodableValue(), {0}},
        {EncodableValue(true), {1}},
        {EncodableValue(false), {2}},
        {EncodableValue(std::int32_t{-2}), {3, 0xfe, 0xff, 0xff, 0xff}},
        {EncodableValue(std::int64_t{0x0102030405060708}), {4, 8, 7, 6, 5, 4, 3, 2, 1}},
        // The double starts at offset 8: type byte, then seven bytes of padding.
        {EncodableValue(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {EncodableValue("hé"), {7, 3, 'h', 0xc3, 0xa9}},
        {EncodableValue(std::vector<std::int32_t>{1}), {9, 1, 0, 0, 1, 0, 0, 0}},
        {EncodableValue(EncodableList{EncodableValue(true), EncodableValue()}), {12, 2, 1, 0}},
        {EncodableValue(EncodableMap{{EncodableValue("k"), EncodableValue(false)}}), {13, 1, 7, 1, 'k', 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandardMethodCodec::encodeValue(c.value), c.bytes) << c.bytes.size();
}

TEST(StandardMethodCodec, LengthsTakeOneThreeOrFiveBytes) {
    // Lengths below 254 take one byte. Up to 65535 they take marker 254 plus two bytes, and beyond
    // that marker 255 plus four bytes. The header below adds the type byte, giving 2, 4 or 6. The
    // cases sit on both sides of each boundary.
    for (const std::size_t length : {0u, 253u, 254u, 65535u, 65536u}) {
        const Bytes bytes = StandardMethodCodec::encodeValue(EncodableValue(std::string(length, 'x')));
        const std::size_t header = length < 254 ? 2 : length <= 0xffff ? 4 : 6;
        ASSERT_EQ(bytes.size(), header + length) << length;
        if (length >= 254) {
            EXPECT_EQ(bytes[1], length <= 0xffff ? 254 : 255);
        }
        const auto back = StandardMethodCodec::decodeValue(bytes.data(), bytes.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, EncodableValue(std::string(length, 'x')));
    }
}

// Decoding the encoding of each call must give back the same method name and equal arguments,
// including the smallest int64, -0.5, typed number and byte lists, and a map with an int32 key.
TEST(StandardMethodCodec, MethodCallsSurviveTheRoundTrip) {
    const std::vector<MethodCall> calls = {
        {"activateSystemCursor", EncodableMap{{"device", EncodableValue(std::int32_t{1})}, {"kind", "resizeLeft"}}},
        {"m", EncodableValue()},
        {"nested",
         EncodableList{EncodableValue(std::int64_t{std::numeric_limits<std::int64_t>::min()}), EncodableValue(-0.5),
                       EncodableValue(std::vector<double>{1.5, -2.25}), EncodableValue(std::vector<std::uint8_t>{0, 255}),
                       EncodableValue(std::vector<std::int64_t>{7}),
                       EncodableMap{{EncodableValue(std::int32_t{3}), EncodableList{EncodableValue("x")}}}}},
    };
    for (const auto& call : calls) {
        const Bytes bytes = StandardMethodCodec::encodeMethodCall(call);
        const auto back = StandardMethodCodec::decodeMethodCall(bytes.data(), bytes.size());
        ASSERT_TRUE(back) << call.method;
        EXPECT_EQ(back->method, call.method);
        EXPECT_EQ(back->arguments, call.arguments) << call.method;
    }
}

TEST(StandardMethodCodec, RefusesWhatIsNotExactlyOneCall) {
    const Bytes good = StandardMethodCodec::encodeMethodCall(
        {"activateSystemCursor", EncodableMap{{"kind", "basic"}, {"list", EncodableValue(std::vector<double>{1, 2})}}});
    // Every cut of a good call is refused, and so is a byte too many.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(good.data(), size)) << size;
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(longer.data(), longer.size()));

    const std::vector<Bytes> bad = {
        {5, 0},                        // unknown type
        {99},                          // unknown type
        {3, 1, 0, 0, 0, 0},            // method that is not a string
        {7, 1, 'm', 7, 255, 255, 255, 255, 255},     // length far beyond the data
        {7, 1, 'm', 12, 254, 0xff, 0xff, 0},         // list longer than the bytes left
        {7, 1, 'm', 11, 200, 0, 0, 0, 0, 0, 0},      // number list longer than the bytes left
    };
    for (const auto& bytes : bad)
        EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(bytes.data(), bytes.size())) << int(bytes[0]);

    Bytes deep = {7, 1, 'm'};
    // Each pair of bytes reads as a list type followed by a count of 12, so the lists nest about
    // 50000 levels deep.
    deep.insert(deep.end(), 100000, 12);  // lists nested far deeper than any message
    deep.push_back(0);
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(deep.data(), deep.size()));
    // A null pointer with a nonzero size is refused.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(nullptr, 4));
}

// ---- Text-editing model

enum class Op { Char, Text, Back, Forward, Home, End, Backspace, Delete };
// changed is the value the operation is expected to return. Operations that add text return
// nothing, so for them apply reports true.
struct Step {
    Op op;
    std::string text = {};
    char32_t codePoint = 0;
    bool changed = true;
};

// Selection positions count UTF-16 code units, and base may be greater than extent.
struct ModelCase {
    const char* name;
    std::string text;
    std::size_t base, extent;
    std::vector<Step> steps;
    std::string expectedText;
    std::size_t expectedBase, expectedExtent;
};

// Maps each step onto the model call it stands for. The final return is reached only for a value
// outside the enumerators.
bool apply(tavlo::TextInputModel& model, const Step& step) {
    switch (step.op) {
    case Op::Char: model.addCodePoint(step.codePoint); return true;
    case Op::Text: model.addText(step.text); return true;
    case Op::Back: return model.moveCursorBack();
    case Op::Forward: return model.moveCursorForward();
    case Op::Home: return model.moveCursorToBeginning();
    case Op::End: return model.moveCursorToEnd();
    case Op::Backspace: return model.backspace();
    case Op::Delete: return model.deleteForward();
    }
    return false;
}

// Positions are UTF-16 units: h, é and ! take one each and 😀 takes two, so "hé😀!" ends at 5. A
// selection of (4, 1) covers units 1 to 4, so typing X there gives "aXef" with the cursor at 2.
// The invalid UTF-8 literal is split in two because "\xffb" would be read as one longer hex
// escape, and each bad byte becomes one U+FFFD, giving four units in all.
TEST(TextInputModel, EditingSequences) {
    const std::vector<ModelCase> cases = {
        {"typing multi-byte characters counts UTF-16 units", "", 0, 0,
         {{Op::Char, "", U'h'}, {Op::Char, "", U'é'}, {Op::Char, "", U'😀'}, {Op::Char, "", U'!'}},
         "hé😀!", 5, 5},
        {"backspace takes a surrogate pair whole", "a😀b", 3, 3, {{Op::Backspace}}, "ab", 1, 1},
        {"delete takes a surrogate pair whole", "a😀b", 1, 1, {{Op::Delete}}, "ab", 1, 1},
        {"moves step over surrogate pairs", "😀😀", 0, 0, {{Op::Forward}, {Op::Forward}, {Op::Back}}, "😀😀", 2, 2},
        {"backspace at the start changes nothing", "abc", 0, 0, {{Op::Backspace, "", 0, false}}, "abc", 0, 0},
        {"delete at the end changes nothing", "abc", 3, 3, {{Op::Delete, "", 0, false}}, "abc", 3, 3},
        {"moves stop at the edges", "ab", 0, 0, {{Op::Back, "", 0, false}, {Op::End}, {Op::Forward, "", 0, false}},
         "ab", 2, 2},
        {"home and end report no change when already there", "ab", 0, 0, {{Op::Home, "", 0, false}, {Op::End}, {Op::End, "", 0, false}},
         "ab", 2, 2},
        {"typing replaces the selection", "abcdef", 4, 1, {{Op::Char, "", U'X'}}, "aXef", 2, 2},
        {"backspace deletes the selection only", "abcdef", 1, 4, {{Op::Backspace}}, "aef", 1, 1},
        {"delete deletes the selection only", "abcdef", 2, 6, {{Op::Delete}}, "ab", 2, 2},
        {"back collapses a selection to its start", "abcdef", 4, 1, {{Op::Back}}, "abcdef", 1, 1},
        {"forward collapses a selection to its end", "abcdef", 1, 4, {{Op::Forward}}, "abcdef", 4, 4},
        {"inserted text lands at the cursor", "ad", 1, 1, {{Op::Text, "bc"}}, "abcd", 3, 3},
        {"invalid UTF-8 becomes replacement characters", "", 0, 0, {{Op::Text, "a\xff" "b\xc3"}}, "a\uFFFDb\uFFFD", 4, 4},
        {"code points that are not characters become replacement characters", "", 0, 0,
         {{Op::Char, "", char32_t{0xD800}}, {Op::Char, "", char32_t{0x110000}}}, "\uFFFD\uFFFD", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavlo::TextInputModel model;
        model.setText(c.text);
        // The starting selection must lie within the text, or the case cannot be applied.
        ASSERT_TRUE(model.setSelection(c.base, c.extent));
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(apply(model, c.steps[i]), c.steps[i].changed) << "step " << i;
        EXPECT_EQ(model.getText(), c.expectedText);
        EXPECT_EQ(model.selectionBase(), c.expectedBase);
        EXPECT_EQ(model.selectionExtent(), c.expectedExtent);
    }
}

// "héllo" is 5 UTF-16 units, so 5 is accepted and 6 is refused at either end. A refused selection
// leaves the old one in place, and setText resets it to 0, 0.
TEST(TextInputModel, SelectionBeyondTheTextIsRefused) {
    tavlo::TextInputModel model;
    model.setText("héllo");
    EXPECT_TRUE(model.setSelection(5, 5));
    EXPECT_FALSE(model.setSelection(6, 0));
    EXPECT_FALSE(model.setSelection(0, 6));
    EXPECT_EQ(model.selectionBase(), 5u);
    model.setText("x");
    EXPECT_EQ(model.selectionBase(), 0u);
    EXPECT_EQ(model.selectionExtent(), 0u);
}

}  // namespace
