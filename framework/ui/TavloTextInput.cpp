/*
 * Parses the engine's text-input channel messages as JSON and keeps the attached client's id,
 * input action, input type name and a TextInputModel. A set-client call makes a fresh model, a
 * set-editing-state call overwrites its text and selection, and clear-client drops it. Keyboard
 * edits change that model, and each edit is echoed back as a full update-editing-state message,
 * sent on the same channel through TavloEngineSendPlatformMessage. Edits need a model and sending
 * needs an engine, so setEngine and a set-client call must come before any key reaches the model.
 */
#include "framework/ui/TavloTextInput.h"

#include "framework/core/logger/LogService.h"

#include <tavlo/channels.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>

namespace yarlo {

namespace textinput = tavlo::textinput;
using logger::LogService;
using nlohmann::json;

namespace {

constexpr const char* kTag = "tavlo_text_input";

// Returns null for a non-object or a missing key rather than throwing, so lookups can run on any
// parsed JSON.
const json* member(const json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Yields "" when the key is missing or its value is not a string; for example {"inputAction": 5}
// gives "".
std::string textMember(const json& object, const char* key) {
    const json* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

void TavloTextInput::onPlatformMessage(const TavloPlatformMessage* message) {
    if (!message || !message->channel || std::strcmp(message->channel, textinput::kChannel) != 0)
        return;
    const auto* bytes = reinterpret_cast<const char*>(message->message);
    // With exceptions off, bad JSON parses to a discarded value instead of throwing. A null
    // payload is sent down the same path.
    const json value = bytes ? json::parse(bytes, bytes + message->message_size, nullptr, false) : json(json::value_t::discarded);
    if (value.is_discarded()) {
        LogService::getInstance().log(LogService::error, kTag, "message that is not JSON dropped");
        return;
    }
    const json* method = member(value, textinput::kMethodKey);
    // A message without a method is dropped silently, while a non-text method is logged.
    if (!method)
        return;
    if (!method->is_string()) {
        LogService::getInstance().log(LogService::error, kTag, "message whose method is not text dropped");
        return;
    }
    const json* argumentsFound = member(value, textinput::kArgsKey);
    // Missing arguments become JSON null, which setClient and setEditingState then reject through
    // their type checks.
    const json arguments = argumentsFound ? *argumentsFound : json();
    const std::string& name = method->get_ref<const std::string&>();

    // Resetting the model makes every later key and character a no-op until the next set-client.
    if (name == textinput::kClearClient) {
        clientId_ = 0;
        model_.reset();
        clientCleared.emit();
    } else if (name == textinput::kSetClient) {
        setClient(arguments);
    } else if (name == textinput::kSetEditingState) {
        setEditingState(arguments);
    } else if (name == textinput::kShow || name == textinput::kHide || name == textinput::kSetEditableSizeAndTransform ||
               name == textinput::kSetStyle || name == textinput::kSetMarkedTextRect) {
        // Nothing to do on the plug-in's side.
    } else {
        std::cerr << "invalid message detected" << std::endl;
    }
}

void TavloTextInput::setClient(const json& arguments) {
    // The arguments must be exactly [client id, configuration].
    if (!arguments.is_array() || arguments.size() != 2)
        return;
    const json& id = arguments[0];
    // An unsigned value above the signed range would wrap when read as signed: it is checked as unsigned.
    constexpr auto low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    // Worked case: 2147483648 arrives as unsigned and exceeds 2147483647, so it is refused. -5
    // arrives as signed and passes.
    const bool inRange = id.is_number_unsigned() ? id.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                                                 : id.is_number_integer() && id.get<std::int64_t>() >= low &&
                                                       id.get<std::int64_t>() <= high;
    if (!inRange) {
        LogService::getInstance().log(LogService::error, kTag, "set-client call without an integer client id dropped");
        return;
    }
    const json& config = arguments[1];
    // The range check above makes this narrowing to int exact.
    clientId_ = id.get<int>();
    inputAction_ = textMember(config, textinput::kInputActionKey);
    const json* inputType = member(config, textinput::kInputTypeKey);
    // The input type is a nested object, and only its name is kept. enterPressed compares that
    // name with the multiline type.
    inputTypeName_ = inputType ? textMember(*inputType, textinput::kInputTypeNameKey) : std::string();
    // Each set-client starts from an empty model, so the previous client's text and selection are
    // discarded before clientSet fires.
    model_ = std::make_unique<tavlo::TextInputModel>();
    clientSet.emit(clientId_);
}

void TavloTextInput::setEditingState(const json& state) {
    if (!state.is_object())
        return;
    if (!model_) {
        std::cerr << "Set editing state has been invoked, but no client is set." << std::endl;
        return;
    }
    const json* text = member(state, textinput::kTextKey);
    if (!text || !text->is_string()) {
        std::cerr << "Set editing state has been invoked, but without text." << std::endl;
        return;
    }
    const json* base = member(state, textinput::kSelectionBaseKey);
    const json* extent = member(state, textinput::kSelectionExtentKey);
    if (!base || !extent || !base->is_number_integer() || !extent->is_number_integer()) {
        std::cerr << "Set editing state has been invoked, but selection base/extent values invalid." << std::endl;
        return;
    }
    // The text is set first so that the clamp below uses the new length.
    model_->setText(text->get<std::string>());
    // Offsets outside the text (-1 for "no selection" among them) are brought to its nearest end.
    const auto clamp = [length = static_cast<std::int64_t>(model_->textLength())](const json& offset) {
        // Worked case: with text "abc" (length 3), a base of -1 becomes 0 and an extent of 10
        // becomes 3.
        return static_cast<std::size_t>(std::clamp<std::int64_t>(offset.get<std::int64_t>(), 0, length));
    };
    model_->setSelection(clamp(*base), clamp(*extent));
}

void TavloTextInput::onChar(std::uint32_t codePoint) {
    if (!model_)
        return;
    model_->addCodePoint(codePoint);
    sendUpdateState();
}

void TavloTextInput::onText(const std::string& text) {
    if (!model_)
        return;
    model_->addText(text);
    sendUpdateState();
}

void TavloTextInput::onSpecialKey(KeyCode key) {
    if (!model_)
        return;
    switch (key) {
    // Left, Right, Backspace and Delete report only when the model says something changed. End and
    // Home always report.
    case Left:
        if (model_->moveCursorBack())
            sendUpdateState();
        break;
    case Right:
        if (model_->moveCursorForward())
            sendUpdateState();
        break;
    case End:
        model_->moveCursorToEnd();
        sendUpdateState();
        break;
    case Home:
        model_->moveCursorToBeginning();
        sendUpdateState();
        break;
    case Backspace:
        if (model_->backspace())
            sendUpdateState();
        break;
    case Delete:
        if (model_->deleteForward())
            sendUpdateState();
        break;
    case Enter:
        enterPressed();
        break;
    }
}

void TavloTextInput::enterPressed() {
    if (!engine_ || !model_)
        return;
    // A multiline field gets the newline and its state update before the action call. Other input
    // types send only the action.
    if (inputTypeName_ == textinput::kMultilineInputType) {
        model_->addCodePoint(U'\n');
        sendUpdateState();
    }
    // The action is sent even when the configuration had none, in which case inputAction_ is "".
    send(json{{textinput::kMethodKey, textinput::kPerformAction},
              {textinput::kArgsKey, json::array({clientId_, inputAction_})}});
}

void TavloTextInput::sendUpdateState() {
    if (!engine_) {
        std::cerr << "sendUpdateState called, but engine is invalid." << std::endl;
        return;
    }
    if (!model_) {
        std::cerr << "sendUpdateState called, but activeModel is invalid." << std::endl;
        return;
    }
    // No composing region is tracked here, so both composing offsets are always -1 and the
    // affinity is fixed.
    const json state{{textinput::kTextKey, model_->getText()},
                     {textinput::kSelectionBaseKey, model_->selectionBase()},
                     {textinput::kSelectionExtentKey, model_->selectionExtent()},
                     {textinput::kSelectionAffinityKey, textinput::kAffinityDownstream},
                     {textinput::kSelectionIsDirectionalKey, false},
                     {textinput::kComposingBaseKey, -1},
                     {textinput::kComposingExtentKey, -1}};
    send(json{{textinput::kMethodKey, textinput::kUpdateEditingState},
              {textinput::kArgsKey, json::array({clientId_, state})}});
}

void TavloTextInput::send(const json& message) {
    // The model keeps its text valid UTF-8; the replacing dump keeps that promise for any other text.
    const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    std::cout << text << std::endl;
    // The record points into text, which lives until this function returns. No response handle is
    // given, so no reply is awaited.
    const TavloPlatformMessage record{sizeof(TavloPlatformMessage), textinput::kChannel,
                                      reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr};
    // A failed send is only logged; the model keeps the edit.
    if (TavloEngineSendPlatformMessage(engine_, &record) != kTavloSuccess)
        std::cerr << "error sending " << textinput::kChannel << " message: " << text << std::endl;
}

}  // namespace yarlo
