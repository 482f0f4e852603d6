// The text-input channel: a text field of the UI application on the stand-in engine, edited with
// the keys and characters that the engine window forwards to the binding.
#include "TavloTestSupport.h"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

namespace {

using quorin::test::bytes;
using quorin::test::TavloBindingTest;
using Key = yarlo::TavloTextInput::KeyCode;
using Input = std::variant<char32_t, std::string, Key>;

// Describes one editing scenario: the field focused first, the inputs typed into it, and
// afterwards the expected text, selection, number of editing-state updates the engine recorded and
// actions performed.
struct EditCase {
    const char* name;
    tavloctl::TextFieldConfig field;
    std::vector<Input> inputs;
    std::string text;
    // Selection offsets are in UTF-16 code units, so "zé😀ß" ends at 5 because the emoji takes two
    // units.
    long base, extent;
    int updates;
    std::vector<std::string> actions = {};
};

class TavloTextInputTest : public TavloBindingTest {
protected:
    // Chooses the binding call by the variant's alternative: a char32_t goes as a character event,
    // a string as a text event, and anything else as a special-key event.
    void type(const Input& input) {
        if (const auto* c = std::get_if<char32_t>(&input))
            binding->sendCharEvent(*c);
        else if (const auto* text = std::get_if<std::string>(&input))
            binding->sendTextEvent(*text);
        else
            binding->sendSpecialKeyEvent(std::get<Key>(input));
    }
};

TEST_F(TavloTextInputTest, EditingSequences) {
    // Builds a field config in which multiline defaults to false and the action to
    // TextInputAction.done.
    const auto field = [](std::string text, long base, long extent, bool multiline = false,
                          std::string action = "TextInputAction.done") {
        return tavloctl::TextFieldConfig{multiline, action, text, base, extent};
    };
    // For example, in "ab" with the cursor at 0, Backspace at the start sends nothing, End moves
    // to 2 (one update), Delete at the end sends nothing, and Backspace removes "b" (a second
    // update), leaving "a" at 1 after 2 updates. Base 4 and extent 1 in "héllo" select "éll",
    // which 'a' replaces to give "hao" with the cursor at 2.
    const std::vector<EditCase> cases = {
        {"multi-byte characters, offsets in UTF-16 units", field("", 0, 0),
         {U'z', U'é', U'😀', std::string("ß")}, "zé😀ß", 5, 5, 4},
        {"backspace and delete at the edges send nothing", field("ab", 0, 0),
         {Key::Backspace, Key::End, Key::Delete, Key::Backspace}, "a", 1, 1, 2},
        {"backspace removes a whole emoji", field("a😀", 3, 3), {Key::Backspace}, "a", 1, 1, 1},
        {"left and right send only when the cursor moves", field("ab", 0, 0),
         {Key::Left, Key::Right, Key::Right, Key::Right}, "ab", 2, 2, 2},
        {"home and end always send", field("ab", 0, 0), {Key::Home, Key::End, Key::End}, "ab", 2, 2, 3},
        {"typing over a selection", field("héllo", 4, 1), {U'a'}, "hao", 2, 2, 1},
        {"delete removes the selection", field("héllo", 1, 5), {Key::Delete}, "h", 1, 1, 1},
        {"a selection of -1 and -1 is the start", field("abc", -1, -1), {U'x'}, "xabc", 1, 1, 1},
        {"a selection beyond the text is brought to its end", field("abc", 99, -5), {Key::Backspace}, "", 0, 0, 1},
        {"pasted text that is not UTF-8", field("", 0, 0), {std::string("a\xff\xfe" "b")}, "a\uFFFD\uFFFDb", 4, 4, 1},
        {"enter in a single-line field only performs the action", field("go", 2, 2), {Key::Enter}, "go", 2, 2, 0,
         {"TextInputAction.done"}},
        {"enter in a multi-line field adds a line, then performs the action",
         field("a", 1, 1, true, "TextInputAction.newline"), {Key::Enter, U'b'}, "a\nb", 3, 3, 2,
         {"TextInputAction.newline"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // focusTextField returns the client id, and deliver() lets the binding learn that client
        // before any key is typed; without it the inputs would be dropped.
        const int client = tavloctl::focusTextField(engine(), c.field);
        deliver();
        for (const auto& input : c.inputs)
            type(input);
        // Flushing makes the engine take every message the plug-in sent, so the recorded state
        // reflects all the inputs.
        tavloctl::flush(engine());
        const auto state = tavloctl::textField(engine());
        EXPECT_EQ(state.clientId, client);
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.selectionBase, c.base);
        EXPECT_EQ(state.selectionExtent, c.extent);
        EXPECT_EQ(state.updates, c.updates);
        EXPECT_EQ(state.actions, c.actions);
    }
}

// The JSON texts the plug-in sends on the text-input channel: an editing-state update with the cursor at
// `cursor`, and a performed action.
std::string updateMessage(int client, const std::string& escapedText, int cursor) {
    // Composing is always -1 and the affinity downstream; escapedText must already be
    // JSON-escaped, as the "a\\nb" caller shows.
    return "{\"args\":[" + std::to_string(client) +
           ",{\"composingBase\":-1,\"composingExtent\":-1,\"selectionAffinity\":\"TextAffinity.downstream\","
           "\"selectionBase\":" + std::to_string(cursor) + ",\"selectionExtent\":" + std::to_string(cursor) +
           ",\"selectionIsDirectional\":false,\"text\":\"" + escapedText +
           "\"}],\"method\":\"TextInputClient.updateEditingState\"}";
}

std::string actionMessage(int client, const std::string& action) {
    return "{\"args\":[" + std::to_string(client) + ",\"" + action + "\"],\"method\":\"TextInputClient.performAction\"}";
}

TEST_F(TavloTextInputTest, UpdatesCarryTheWholeEditingStateOfTheClient) {
    // With the cursor at 1 in "ab", é gives "aéb" with the cursor at 2, because é is one UTF-16
    // unit; Enter in a single-line field sends only the action, so two messages arrive.
    const int client = tavloctl::focusTextField(engine(), {false, "TextInputAction.done", "ab", 1, 1});
    deliver();
    binding->sendCharEvent(U'é');
    binding->sendSpecialKeyEvent(Key::Enter);
    const auto received = tavloctl::received(engine());
    // ASSERT stops the test here, so the indexing below never reads past a shorter list.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].channel, "tavlo/textinput");
    EXPECT_EQ(tavloctl::text(received[0].data), updateMessage(client, "aéb", 2));
    EXPECT_EQ(tavloctl::text(received[1].data), actionMessage(client, "TextInputAction.done"));
}

// Enter in a multi-line field sends two messages, in this order: the update with the line feed, then the
// action.
TEST_F(TavloTextInputTest, EnterInAMultiLineFieldSendsTheLineFeedBeforeTheAction) {
    const int client = tavloctl::focusTextField(engine(), {true, "TextInputAction.newline", "ab", 1, 1});
    deliver();
    binding->sendSpecialKeyEvent(Key::Enter);
    const auto received = tavloctl::received(engine());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(tavloctl::text(received[0].data), updateMessage(client, "a\\nb", 2));
    EXPECT_EQ(tavloctl::text(received[1].data), actionMessage(client, "TextInputAction.newline"));
}

TEST_F(TavloTextInputTest, FocusSignalsAndKeysWithoutAClient) {
    int activated = 0, deactivated = 0;
    binding->textInputActivated.connect([&] { ++activated; });
    binding->textInputDeactivated.connect([&] { ++deactivated; });

    // Only 'b' falls between focus and blur, so 'a', 'c' and Enter must all be dropped for exactly
    // one message to arrive.
    binding->sendCharEvent('a');  // no client yet: dropped
    tavloctl::focusTextField(engine(), {});
    deliver();
    EXPECT_EQ(activated, 1);
    binding->sendCharEvent('b');
    tavloctl::blurTextField(engine());
    deliver();
    EXPECT_EQ(deactivated, 1);
    binding->sendCharEvent('c');
    binding->sendSpecialKeyEvent(Key::Enter);
    tavloctl::flush(engine());
    EXPECT_EQ(tavloctl::received(engine()).size(), 1u);  // only the 'b'
}

TEST_F(TavloTextInputTest, MalformedMessagesAreDroppedWithoutHarm) {
    const int client = tavloctl::focusTextField(engine(), {false, "TextInputAction.done", "keep", 4, 4});
    deliver();
    // The list covers text that is not JSON, truncated JSON, a non-object, a missing or non-string
    // method, client ids that are strings, missing, fractional or out of range, editing states
    // with wrong types, missing selection or array arguments, and an unknown method.
    const std::vector<std::string> malformed = {
        "not json at all",
        "{\"method\":",
        "[1,2,3]",
        "{\"args\":[]}",
        "{\"method\":5,\"args\":[]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[\"seven\",{}]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[7]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[99999999999,{}]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[-99999999999,{}]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[18446744073709551615,{}]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[4294967297,{}]}",
        "{\"method\":\"TextInput.setClient\",\"args\":[7.5,{}]}",
        "{\"method\":\"TextInput.setEditingState\",\"args\":{\"text\":5,\"selectionBase\":0,\"selectionExtent\":0}}",
        "{\"method\":\"TextInput.setEditingState\",\"args\":{\"text\":\"x\",\"selectionBase\":\"0\",\"selectionExtent\":0}}",
        "{\"method\":\"TextInput.setEditingState\",\"args\":{\"text\":\"x\"}}",
        "{\"method\":\"TextInput.setEditingState\",\"args\":[\"x\"]}",
        "{\"method\":\"TextInput.unknown\",\"args\":null}",
    };
    testing::internal::CaptureStderr();
    for (const auto& text : malformed)
        tavloctl::send(engine(), "tavlo/textinput", bytes(text));
    deliver();
    // Only the presence of these three error lines is checked, not how often or in what order they
    // appear.
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Set editing state has been invoked, but without text."), std::string::npos);
    EXPECT_NE(errors.find("Set editing state has been invoked, but selection base/extent values invalid."), std::string::npos);
    EXPECT_NE(errors.find("invalid message detected"), std::string::npos);

    // The field and its client are as they were.
    binding->sendCharEvent('!');
    tavloctl::flush(engine());
    const auto state = tavloctl::textField(engine());
    EXPECT_EQ(state.clientId, client);
    EXPECT_EQ(state.text, "keep!");
    EXPECT_EQ(state.selectionBase, 5);
}

TEST_F(TavloTextInputTest, EditingStateWithoutAClientIsReported) {
    testing::internal::CaptureStderr();
    // No field was ever focused, so setEditingState has no client and is reported.
    tavloctl::send(engine(), "tavlo/textinput",
                   bytes(R"({"method":"TextInput.setEditingState","args":{"text":"x","selectionBase":0,"selectionExtent":0}})"));
    // A message on another channel is ignored without output, which the exact stderr match
    // confirms.
    tavloctl::send(engine(), "elsewhere", bytes("{\"method\":\"TextInput.bogus\"}"));
    deliver();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Set editing state has been invoked, but no client is set.\n");
    binding->sendCharEvent('a');
    // Without a client the character is dropped, so the engine receives nothing at all.
    EXPECT_TRUE(tavloctl::received(engine()).empty());
}

}  // namespace
