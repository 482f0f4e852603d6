// The control API: plays the UI application and reports what the engine was given.
#include "engine.h"

#include <tavlo/channels.h>
#include <tavlo/standard_method_codec.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace tavlo_standin {
TavloEngine lastStartedEngine();
std::size_t engineCount();
void advanceClock(std::int64_t nanos);
}  // namespace tavlo_standin

namespace tavloctl {

namespace {

using nlohmann::json;

// Every control call starts here. It throws for a handle that is unknown, not yet run, or shutting
// down.
TavloEngine running(TavloEngine handle) {
    TavloEngine engine = tavlo_standin::findEngine(handle);
    if (!engine || !engine->started || engine->stopping)
        throw std::invalid_argument("not a running stand-in engine");
    return engine;
}

// Builds the {method, args} object that the text-input channel carries.
json textInputCall(const char* method, json args) {
    return json{{tavlo::textinput::kMethodKey, method}, {tavlo::textinput::kArgsKey, std::move(args)}};
}

// Only text and selection come from the caller. Composing is always -1/-1, affinity downstream,
// non-directional.
json editingState(const std::string& text, long base, long extent) {
    return json{{tavlo::textinput::kTextKey, text},
                {tavlo::textinput::kSelectionBaseKey, base},
                {tavlo::textinput::kSelectionExtentKey, extent},
                {tavlo::textinput::kSelectionAffinityKey, tavlo::textinput::kAffinityDownstream},
                {tavlo::textinput::kSelectionIsDirectionalKey, false},
                {tavlo::textinput::kComposingBaseKey, -1},
                {tavlo::textinput::kComposingExtentKey, -1}};
}

}  // namespace

// The newest registered engine that is started and not stopping, or null.
TavloEngine activeEngine() { return tavlo_standin::lastStartedEngine(); }

std::size_t liveEngineCount() { return tavlo_standin::engineCount(); }

void advanceClock(std::chrono::nanoseconds delta) { tavlo_standin::advanceClock(delta.count()); }

// The UI worker is reached first, so a frame posted by earlier UI work is already queued on the
// raster worker when the second call is made.
void flush(TavloEngine handle) {
    TavloEngine engine = running(handle);
    engine->ui.call([] {});
    bool held;
    {
        std::lock_guard lock(engine->gateMutex);
        held = engine->gateClosed;
    }
    // While frames are held the raster thread sits at the gate, so a call there would block until
    // releaseFrames.
    if (!held)
        engine->raster.call([] {});
}

ReplyFuture send(TavloEngine handle, const std::string& channel, const Bytes& message) {
    TavloEngine engine = running(handle);
    // The message is delivered with wantsReply set. The future resolves with the plug-in's answer,
    // or with nullopt at shutdown.
    return engine->ui.call([engine, &channel, &message] { return engine->deliver(channel, message, true); });
}

// JSON text goes on the Quorin channel as raw bytes.
ReplyFuture sendJson(TavloEngine engine, const std::string& json) {
    return send(engine, kQuorinChannel, Bytes(json.begin(), json.end()));
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<Message> received(TavloEngine handle) {
    TavloEngine engine = running(handle);
    return engine->ui.call([engine] { return engine->received; });
}

// Empties the list, so the next call returns only messages that arrived after this one.
std::vector<Message> takeReceived(TavloEngine handle) {
    TavloEngine engine = running(handle);
    return engine->ui.call([engine] { return std::exchange(engine->received, {}); });
}

// Keeps only Quorin channel messages, as text. It goes through received(), so it throws the same
// way.
std::vector<std::string> receivedJson(TavloEngine engine) {
    std::vector<std::string> texts;
    for (const Message& message : received(engine))
        if (message.channel == kQuorinChannel)
            texts.push_back(text(message.data));
    return texts;
}

// Resetting the field drops earlier actions and the update count. lastClientId only grows, so each
// focus gets a new id, counting from 1.
int focusTextField(TavloEngine handle, const TextFieldConfig& config) {
    TavloEngine engine = running(handle);
    return engine->ui.call([engine, &config] {
        auto& field = engine->field;
        field = {};
        field.state.clientId = ++engine->lastClientId;
        field.state.text = config.text;
        field.state.selectionBase = config.selectionBase;
        field.state.selectionExtent = config.selectionExtent;
        field.multiline = config.multiline;
        field.inputAction = config.inputAction;
        const json client{
            {tavlo::textinput::kInputTypeKey,
             {{tavlo::textinput::kInputTypeNameKey,
               config.multiline ? tavlo::textinput::kMultilineInputType : tavlo::textinput::kTextInputType}}},
            {tavlo::textinput::kInputActionKey, config.inputAction}};
        // setClient goes out first with [clientId, configuration]. Then setEditingState sends the
        // initial text and selection.
        engine->deliverJson(tavlo::textinput::kChannel,
                            textInputCall(tavlo::textinput::kSetClient, json::array({field.state.clientId, client})).dump());
        engine->deliverJson(tavlo::textinput::kChannel,
                            textInputCall(tavlo::textinput::kSetEditingState,
                                          editingState(config.text, config.selectionBase, config.selectionExtent))
                                .dump());
        engine->updateScene();
        return field.state.clientId;
    });
}

// The local state is set directly, so updates, which counts the plug-in's edits, is unchanged.
void setTextFieldState(TavloEngine handle, const std::string& text, long selectionBase, long selectionExtent) {
    TavloEngine engine = running(handle);
    engine->ui.call([engine, &text, selectionBase, selectionExtent] {
        auto& state = engine->field.state;
        state.text = text;
        state.selectionBase = selectionBase;
        state.selectionExtent = selectionExtent;
        engine->deliverJson(
            tavlo::textinput::kChannel,
            textInputCall(tavlo::textinput::kSetEditingState, editingState(text, selectionBase, selectionExtent)).dump());
        engine->updateScene();
    });
}

// The reset field has clientId 0, so the plug-in's later updates are ignored. clearClient carries
// null arguments.
void blurTextField(TavloEngine handle) {
    TavloEngine engine = running(handle);
    engine->ui.call([engine] {
        engine->field = {};
        engine->deliverJson(tavlo::textinput::kChannel, textInputCall(tavlo::textinput::kClearClient, nullptr).dump());
        engine->updateScene();
    });
}

TextFieldState textField(TavloEngine handle) {
    TavloEngine engine = running(handle);
    return engine->ui.call([engine] { return engine->field.state; });
}

// This is encoded with the standard method codec, for device 0, and needs no reply.
void requestCursor(TavloEngine handle, const std::string& kind) {
    TavloEngine engine = running(handle);
    engine->ui.call([engine, &kind] {
        const tavlo::EncodableMap args{{tavlo::EncodableValue(tavlo::mousecursor::kDeviceKey), tavlo::EncodableValue(std::int32_t{0})},
                                       {tavlo::EncodableValue(tavlo::mousecursor::kKindKey), tavlo::EncodableValue(kind)}};
        engine->deliver(tavlo::mousecursor::kChannel,
                        tavlo::StandardMethodCodec::encodeMethodCall({tavlo::mousecursor::kActivateSystemCursor, args}),
                        false);
    });
}

// postPlatformTask drops the task without running it if the engine is stopping.
void postTask(TavloEngine handle, std::uint64_t targetTimeNanos, std::function<void()> task) {
    TavloEngine engine = running(handle);
    engine->ui.call([engine, targetTimeNanos, &task] { engine->postPlatformTask(std::move(task), targetTimeNanos); });
}

// Flushes first so the counters include work already queued on both threads.
Stats stats(TavloEngine handle) {
    TavloEngine engine = running(handle);
    flush(engine);
    return Stats{engine->tasksPosted, engine->tasksRun, engine->startupTaskRun, engine->framesPresented};
}

std::vector<TavloWindowMetricsEvent> windowMetrics(TavloEngine handle) {
    TavloEngine engine = running(handle);
    return engine->ui.call([engine] { return engine->metrics; });
}

std::vector<TavloPointerEvent> pointerEvents(TavloEngine handle) {
    TavloEngine engine = running(handle);
    return engine->ui.call([engine] { return engine->pointers; });
}

// While frames are held this is the last frame presented before holding began.
Frame lastFrame(TavloEngine handle) {
    TavloEngine engine = running(handle);
    flush(engine);
    std::lock_guard lock(engine->frameMutex);
    return engine->frame;
}

// Returning when already closed keeps at most one waiting task on the raster worker. Frames posted
// afterwards queue behind that task.
void holdFrames(TavloEngine handle) {
    TavloEngine engine = running(handle);
    {
        std::lock_guard lock(engine->gateMutex);
        if (engine->gateClosed)
            return;
        engine->gateClosed = true;
    }
    engine->raster.post([engine] {
        std::unique_lock lock(engine->gateMutex);
        // Woken by releaseFrames or by TavloEngineShutdown, both of which open the gate before
        // notifying.
        engine->gateOpened.wait(lock, [engine] { return !engine->gateClosed; });
    });
}

void releaseFrames(TavloEngine handle) {
    TavloEngine engine = running(handle);
    {
        std::lock_guard lock(engine->gateMutex);
        engine->gateClosed = false;
    }
    engine->gateOpened.notify_all();
}

// Empty text removes the status line, since updateScene skips an empty status.
void setStatusText(TavloEngine handle, const std::string& text) {
    TavloEngine engine = running(handle);
    engine->ui.call([engine, &text] {
        engine->status = text;
        engine->updateScene();
    });
}

}  // namespace tavloctl
