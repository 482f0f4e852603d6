// The UI application that the stand-in engine runs: it keeps what the plug-in sent, shows the menu
// structure, a focused text field and a status line, and speaks the standard channels.
#include "engine.h"

#include <tavlo/channels.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Strings are shown without their JSON quotes; any other value is shown as its compact JSON text,
// so the number 3 becomes "3" and an object keeps its braces.
std::string itemText(const json& item) { return item.is_string() ? item.get<std::string>() : item.dump(); }

// {"Interior": [...], ...} as one line per list: "Interior: a, b".
std::vector<std::string> menuLines(const json& payload) {
    std::vector<std::string> lines;
    // A payload that is not an object gives no lines, which clears the menu and makes updateScene
    // show the "(no menu structure yet)" placeholder again.
    if (!payload.is_object())
        return lines;
    // The lines follow the iteration order of the object's keys, not the order in which the
    // plug-in wrote them.
    for (const auto& [key, value] : payload.items()) {
        std::string line = key + ":";
        if (value.is_array()) {
            // With ["a", "b"] the first item gets a space and later ones a comma, giving
            // "Interior: a, b"; an empty array leaves just "Interior:".
            bool first = true;
            for (const auto& item : value) {
                line += (first ? " " : ", ") + itemText(item);
                first = false;
            }
        } else {
            // A value that is not an array is shown after one space, so {"Mode": "eco"} gives
            // "Mode: eco".
            line += " " + itemText(value);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// Returns a shared future for the plug-in's answer. Without wantsReply the future is ready at once
// with nullopt. With it, a fresh handle is kept in replies until
// TavloEngineSendPlatformMessageResponse fulfils it, or until shutdown fulfils it with nullopt.
tavloctl::ReplyFuture _TavloEngine::deliver(const std::string& channel, tavloctl::Bytes data, bool wantsReply) {
    const TavloPlatformMessageResponseHandle* handle = nullptr;
    auto promise = std::make_shared<std::promise<std::optional<tavloctl::Bytes>>>();
    tavloctl::ReplyFuture future = promise->get_future().share();
    if (wantsReply) {
        std::lock_guard lock(repliesMutex);
        // The handle is heap-owned so its address stays fixed while it sits in the map; that
        // address is the key the embedder hands back.
        auto owned = std::make_unique<_TavloPlatformMessageResponseHandle>(_TavloPlatformMessageResponseHandle{++lastReplyId});
        handle = owned.get();
        replies.emplace(handle, PendingReply{std::move(owned), promise});
    } else {
        promise->set_value(std::nullopt);
    }
    // Delivered on the platform thread when the embedder runs the task.
    postPlatformTask(
        [this, channel, data = std::move(data), handle] {
            // With no callback the message is dropped; a pending reply then stays open until
            // shutdown.
            if (!messageCallback)
                return;
            const TavloPlatformMessage message{sizeof(TavloPlatformMessage), channel.c_str(), data.data(), data.size(),
                                               handle};
            messageCallback(&message, userData);
        },
        tavlo_standin::now());
    return future;
}

// The reply future is discarded, so no answer is ever awaited.
void _TavloEngine::deliverJson(const std::string& channel, const std::string& text) {
    deliver(channel, tavloctl::Bytes(text.begin(), text.end()), false);
}

void _TavloEngine::onPluginMessage(tavloctl::Message message) {
    // Every message is stored before parsing, so received() also lists ones that are not JSON
    // objects.
    received.push_back(message);
    // Exceptions are off: invalid JSON gives a discarded value, which fails the object check below
    // instead of throwing.
    const json value = json::parse(message.data.begin(), message.data.end(), nullptr, false);
    if (!value.is_object())
        return;
    if (message.channel == tavloctl::kQuorinChannel) {
        if (value.value("messageType", json()) == "menuStructure") {
            // The qualified name is needed because the member menuLines hides the helper of the
            // same name.
            menuLines = ::menuLines(value.value("payload", json()));
            updateScene();
        }
        return;
    }
    if (message.channel != tavlo::textinput::kChannel)
        return;
    const json method = value.value(tavlo::textinput::kMethodKey, json());
    const json args = value.value(tavlo::textinput::kArgsKey, json());
    // Arguments must be [clientId, payload] with clientId equal to the focused field's. A clientId
    // of 0 means no field is focused, so messages that arrive after a blur are ignored.
    if (!args.is_array() || args.size() != 2 || !args[0].is_number_integer() ||
        args[0].get<long>() != field.state.clientId || field.state.clientId == 0)
        return;
    if (method == tavlo::textinput::kUpdateEditingState && args[1].is_object()) {
        const json& state = args[1];
        // Each key falls back to the current value, so a partial update keeps the fields it does
        // not name.
        field.state.text = state.value(tavlo::textinput::kTextKey, field.state.text);
        field.state.selectionBase = state.value(tavlo::textinput::kSelectionBaseKey, field.state.selectionBase);
        field.state.selectionExtent = state.value(tavlo::textinput::kSelectionExtentKey, field.state.selectionExtent);
        ++field.state.updates;
        updateScene();
    } else if (method == tavlo::textinput::kPerformAction && args[1].is_string()) {
        // Actions are only recorded; the scene is not redrawn for them.
        field.state.actions.push_back(args[1].get<std::string>());
    }
}

void _TavloEngine::updateScene() {
    tavlo_standin::Scene scene;
    scene.width = width;
    scene.height = height;
    // With no menu, no field and no status the lines are ["Quorin", "(no menu structure yet)"].
    scene.lines.push_back("Quorin");
    if (menuLines.empty())
        scene.lines.push_back("(no menu structure yet)");
    scene.lines.insert(scene.lines.end(), menuLines.begin(), menuLines.end());
    if (field.state.clientId != 0)
        scene.lines.push_back("Field: " + field.state.text);
    if (!status.empty())
        scene.lines.push_back(status);
    // Like the real engine, nothing is drawn while the content stays the same.
    if (scene == shownScene)
        return;
    // The scene is remembered even at zero size. A later metrics event changes the size, so the
    // scene differs and gets drawn then.
    shownScene = scene;
    if (scene.width == 0 || scene.height == 0)
        return;
    // Drawing happens asynchronously on the raster thread. While frames are held it queues behind
    // the gate task.
    raster.post([this, scene = std::move(scene)] { render(scene); });
}
