#pragma once
// The plug-in's end of the engine's text-input channel. While the UI application has a text field
// focused, the plug-in owns the field's editing state: keys and characters edit it here and every
// change goes back to the engine.
#include "framework/core/signal/Signal.h"

#include <tavlo/embedder.h>
#include <tavlo/text_input_model.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace yarlo {

class TavloTextInput {
public:
    enum KeyCode { Left = 0, Right = 1, End = 2, Home = 3, Backspace = 4, Delete = 5, Enter = 6 };

    Signal<int> clientSet;  // with the client id
    Signal<> clientCleared;

    void setEngine(TavloEngine engine) { engine_ = engine; }
    // Takes the engine's calls on the text-input channel; other channels are ignored.
    void onPlatformMessage(const TavloPlatformMessage* message);

    // Edits of the attached client's text; without a client they are dropped.
    void onChar(std::uint32_t codePoint);
    void onText(const std::string& text);
    void onSpecialKey(KeyCode key);
    void enterPressed();
    void sendUpdateState();

private:
    void setClient(const nlohmann::json& arguments);
    void setEditingState(const nlohmann::json& state);
    void send(const nlohmann::json& message);

    TavloEngine engine_ = nullptr;
    int clientId_ = 0;
    std::unique_ptr<tavlo::TextInputModel> model_;
    std::string inputTypeName_;
    std::string inputAction_;
};

}  // namespace yarlo
