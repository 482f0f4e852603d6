// The UI engine's standard channels: a conversation of messages on the text-input and mouse-cursor
// channels, offered to the binding's two handlers as the binding offers every message, with the keys,
// characters and text that the engine window forwards in between. What the text-input handler sends back
// is read from the line it writes for each message, and at the end of the input from the stand-in engine
// that received it (started once); each input gets handlers of its own.
//
// An input is records separated by the byte 0x1e (a line feed right after it is dropped); the first byte
// of a record says what it is:
//   t<JSON>  a message on the text-input channel      m<bytes>  a message on the mouse-cursor channel
//   q<bytes> a message on the "quorin" channel        c<hex>    a character typed (code point in hex)
//   x<text>  text typed (pasted)                      k<0-6>    a special key
//   w<kind>  the engine window sets the cursor kind
#include "framework/ui/TavloBinding.h"
#include "framework/ui/TavloMouseCursor.h"
#include "framework/ui/TavloTextInput.h"
#include "fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>
#include <tavlo/channels.h>
#include <tavlo/standard_method_codec.h>
#include <tavloctl/engine.h>

#include <utf8.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace textinput = tavlo::textinput;
using nlohmann::json;
using Key = yarlo::TavloTextInput::KeyCode;

std::unique_ptr<yarlo::TavloBinding> binding;
// What the handlers write to the standard streams: each message sent is also a line of standard output.
std::ostringstream out;
std::ostringstream err;

// The UTF-16 length of valid UTF-8 text, as the engine counts offsets.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (const unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80)
            ++units;
        if ((byte & 0xF8) == 0xF0)
            ++units;  // a code point above U+FFFF is a surrogate pair
    }
    return units;
}

struct Client {
    int id = 0;
    std::string action;
    bool multiline = false;
};

// The editing state of an update sent to the engine, checked against the engine's protocol.
struct SentState {
    std::string text;
    std::size_t length = 0;
    std::size_t base = 0;
    std::size_t extent = 0;
};

SentState checkUpdate(const json& message, const Client& client) {
    FUZZ_CHECK(message.at(textinput::kMethodKey) == textinput::kUpdateEditingState);
    const json& args = message.at(textinput::kArgsKey);
    FUZZ_CHECK(args.is_array() && args.size() == 2 && args[0] == client.id && args[1].is_object());
    const json& state = args[1];
    FUZZ_CHECK(state.size() == 7);
    FUZZ_CHECK(state.at(textinput::kSelectionAffinityKey) == textinput::kAffinityDownstream);
    FUZZ_CHECK(state.at(textinput::kSelectionIsDirectionalKey) == false);
    FUZZ_CHECK(state.at(textinput::kComposingBaseKey) == -1 && state.at(textinput::kComposingExtentKey) == -1);
    const json& base = state.at(textinput::kSelectionBaseKey);
    const json& extent = state.at(textinput::kSelectionExtentKey);
    FUZZ_CHECK(state.at(textinput::kTextKey).is_string() && base.is_number_unsigned() && extent.is_number_unsigned());
    SentState sent{state.at(textinput::kTextKey).get<std::string>(), 0, base.get<std::size_t>(), extent.get<std::size_t>()};
    sent.length = utf16Length(sent.text);
    FUZZ_CHECK(sent.base <= sent.length && sent.extent <= sent.length);
    return sent;
}

void checkPerformAction(const json& message, const Client& client) {
    FUZZ_CHECK(message.at(textinput::kMethodKey) == textinput::kPerformAction);
    FUZZ_CHECK(message.at(textinput::kArgsKey) == json::array({client.id, client.action}));
}

// The kind an activate-system-cursor call asks for, read from the call's bytes.
std::optional<std::string> requestedKind(std::string_view payload) {
    const auto call = tavlo::StandardMethodCodec::decodeMethodCall(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                                                    payload.size());
    if (!call || call->method != yarlo::TavloMouseCursor::kActivateSystemCursorMethod)
        return std::nullopt;
    const auto* arguments = call->arguments.getIf<tavlo::EncodableMap>();
    if (!arguments)
        return std::nullopt;
    const auto kind = arguments->find(tavlo::EncodableValue(tavlo::mousecursor::kKindKey));
    if (kind == arguments->end() || !kind->second.is<std::string>())
        return std::nullopt;
    return *kind->second.getIf<std::string>();
}

// The client a set-client call attaches, read from the call's text.
std::optional<Client> requestedClient(std::string_view payload) {
    const json call = json::parse(payload, nullptr, false);
    if (!call.is_object() || call.value(textinput::kMethodKey, json()) != textinput::kSetClient)
        return std::nullopt;
    const json args = call.value(textinput::kArgsKey, json());
    if (!args.is_array() || args.size() != 2)
        return std::nullopt;
    // A client id is an int.
    const json& id = args[0];
    constexpr auto low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    if (id.is_number_unsigned() ? id.get<std::uint64_t>() > static_cast<std::uint64_t>(high)
                                : !id.is_number_integer() || id.get<std::int64_t>() < low || id.get<std::int64_t>() > high)
        return std::nullopt;
    Client client{id.get<int>(), {}, false};
    const json& config = args[1];
    if (config.is_object()) {
        client.action = config.value(textinput::kInputActionKey, json()).is_string()
                            ? config[textinput::kInputActionKey].get<std::string>()
                            : std::string();
        const json type = config.value(textinput::kInputTypeKey, json());
        client.multiline = type.is_object() && type.value(textinput::kInputTypeNameKey, json()) == textinput::kMultilineInputType;
    }
    return client;
}

class Conversation {
public:
    Conversation() {
        input.setEngine(binding->getEngine());
        cursor.setEngine(binding->getEngine());
        input.clientSet.connect([this](int id) { attachedIds.push_back(id); });
        input.clientCleared.connect([this] { ++cleared; });
    }

    void play(std::string_view record) {
        if (record.empty())
            return;
        const char kind = record.front();
        const std::string_view payload = record.substr(1);
        const std::string kindBefore = cursor.getCurrentKind();
        const std::size_t attachedBefore = attachedIds.size();
        const int clearedBefore = cleared;
        switch (kind) {
        case 't': return message(textinput::kChannel, payload, kindBefore, attachedBefore, clearedBefore);
        case 'm': return message(tavlo::mousecursor::kChannel, payload, kindBefore, attachedBefore, clearedBefore);
        case 'q': return message("quorin", payload, kindBefore, attachedBefore, clearedBefore);
        case 'c': return character(payload);
        case 'x': return text(payload);
        case 'k': return key(payload);
        case 'w':
            cursor.setCurrentKind(std::string(payload));
            FUZZ_CHECK(cursor.getCurrentKind() == payload);
            return applyCursor();
        default: return;
        }
    }

private:
    // A message offered to both handlers: nothing goes back, and only its own channel's handler acts.
    void message(const char* channel, std::string_view payload, const std::string& kindBefore, std::size_t attachedBefore,
                 int clearedBefore) {
        const TavloPlatformMessage record{sizeof(TavloPlatformMessage), channel,
                                          reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), nullptr};
        input.onPlatformMessage(&record);
        cursor.onPlatformMessage(&record);
        FUZZ_CHECK(sent().empty());

        const bool onTextInput = channel == std::string_view(textinput::kChannel);
        const auto client = onTextInput ? requestedClient(payload) : std::nullopt;
        FUZZ_CHECK(attachedIds.size() == attachedBefore + (client ? 1 : 0));
        if (client) {
            FUZZ_CHECK(attachedIds.back() == client->id);
            attached = client;
            known = SentState{};  // a new client's field is empty
        }
        if (cleared != clearedBefore) {
            FUZZ_CHECK(onTextInput && cleared == clearedBefore + 1);
            attached.reset();
        }
        if (onTextInput && !client && cleared == clearedBefore)
            known.reset();  // an editing state may have been set

        const bool onCursor = channel == std::string_view(tavlo::mousecursor::kChannel);
        const auto kind = onCursor ? requestedKind(payload) : std::nullopt;
        FUZZ_CHECK(cursor.getCurrentKind() == (kind ? *kind : kindBefore));
        applyCursor();
    }

    void applyCursor() {
        const std::string& kind = cursor.getCurrentKind();
        FUZZ_CHECK(cursor.isBasicKind() == (kind.empty() || kind == yarlo::TavloMouseCursor::kBasicKind));
        if (!cursor.isBasicKind())
            cursor.showCurrentCursor();
    }

    void character(std::string_view hex) {
        std::uint32_t codePoint = 0;
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), codePoint, 16);
        if (error != std::errc() || end != hex.data() + hex.size())
            return;
        // A surrogate pair above U+FFFF; what is not a character becomes U+FFFD, one unit.
        const bool pair = codePoint > 0xFFFF && codePoint <= 0x10FFFF;
        typed([&] { input.onChar(codePoint); }, pair ? 2 : 1);
    }

    void text(std::string_view text) {
        // Invalid sequences are replaced; how many units that makes is the editing model's own affair.
        const bool valid = utf8::is_valid(text.begin(), text.end());
        typed([&] { input.onText(std::string(text)); }, valid ? std::optional(utf16Length(std::string(text))) : std::nullopt);
    }

    // Typing replaces the selection and leaves the cursor after what was typed.
    template <typename Type>
    void typed(Type&& type, std::optional<std::size_t> units) {
        const auto before = known;
        type();
        const auto messages = sent();
        if (!attached) {
            FUZZ_CHECK(messages.empty());
            return;
        }
        FUZZ_CHECK(messages.size() == 1);
        const SentState state = checkUpdate(messages[0], *attached);
        FUZZ_CHECK(state.base == state.extent);
        if (before && units) {
            const std::size_t start = std::min(before->base, before->extent);
            const std::size_t selected = std::max(before->base, before->extent) - start;
            FUZZ_CHECK(state.length == before->length - selected + *units);
            FUZZ_CHECK(state.base == start + *units);
        }
        known = state;
    }

    void key(std::string_view code) {
        if (code.size() != 1 || code[0] < '0' || code[0] > '6')
            return;
        const auto key = static_cast<Key>(code[0] - '0');
        const auto before = known;
        input.onSpecialKey(key);
        const auto messages = sent();
        if (!attached) {
            FUZZ_CHECK(messages.empty());
            return;
        }
        std::size_t updates = messages.size();
        if (key == Key::Enter) {
            FUZZ_CHECK(messages.size() == (attached->multiline ? 2u : 1u));
            checkPerformAction(messages.back(), *attached);
            updates -= 1;
        }
        FUZZ_CHECK(updates <= 1);
        if (key == Key::Home || key == Key::End)
            FUZZ_CHECK(updates == 1);
        if (updates == 0)
            return;
        const SentState state = checkUpdate(messages.front(), *attached);
        FUZZ_CHECK(state.base == state.extent);
        if (key == Key::Home)
            FUZZ_CHECK(state.base == 0 && state.extent == 0);
        if (key == Key::End)
            FUZZ_CHECK(state.base == state.length && state.extent == state.length);
        if (before && (key == Key::Left || key == Key::Right || key == Key::Home || key == Key::End))
            FUZZ_CHECK(state.text == before->text);
        if (before && (key == Key::Backspace || key == Key::Delete))
            FUZZ_CHECK(state.length < before->length);
        known = state;
    }

    // What the handler sent since the last look, told by the lines it writes to standard output as it
    // sends: each a JSON object.
    std::vector<json> sent() {
        std::vector<json> messages;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            messages.push_back(json::parse(line, nullptr, false));
            FUZZ_CHECK(messages.back().is_object());
            sentTexts.push_back(std::move(line));
        }
        out.str({});
        return messages;
    }

public:
    // The engine received on the text-input channel what the lines told, in order.
    void finish() {
        const auto received = tavloctl::takeReceived(binding->getEngine());
        FUZZ_CHECK(received.size() == sentTexts.size());
        for (std::size_t i = 0; i < received.size(); ++i) {
            FUZZ_CHECK(received[i].channel == textinput::kChannel);
            FUZZ_CHECK(tavloctl::text(received[i].data) == sentTexts[i]);
        }
    }

private:
    yarlo::TavloTextInput input;
    yarlo::TavloMouseCursor cursor;
    std::vector<int> attachedIds;
    int cleared = 0;
    std::optional<Client> attached;
    std::optional<SentState> known;  // the field as last sent, while it can be told
    std::vector<std::string> sentTexts;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto assets = quorin::fuzz::scratch() / "tavlo_assets";
    std::filesystem::create_directories(assets);
    quorin::fuzz::writeFile(quorin::fuzz::scratch() / "icudtl.dat", "icu");
    binding = std::make_unique<yarlo::TavloBinding>(assets.string(), (quorin::fuzz::scratch() / "icudtl.dat").string());
    FUZZ_CHECK(binding->isValid());
    std::cout.rdbuf(out.rdbuf());
    std::cerr.rdbuf(err.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Conversation conversation;
    std::string_view input = quorin::fuzz::bytes(data, size);
    while (!input.empty()) {
        const auto end = input.find('\x1e');
        std::string_view record = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        if (!record.empty() && record.front() == '\n')
            record.remove_prefix(1);
        conversation.play(record);
    }
    conversation.finish();
    err.str({});
    return 0;
}
