#pragma once
// Control API of the stand-in UI engine: what a test or the host does to play the UI application
// that the engine runs, and to look at what the engine was given.
//
// Calls take the handle that TavloEngineInitialize gave out (or `activeEngine()`), are made from any
// thread that is not running one of the engine's callbacks, and raise std::invalid_argument for a
// handle that is not running. Whatever reports what the engine received first waits until the
// engine's threads have handled everything given to them before the call.
#include <tavlo/embedder.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace tavloctl {

using Bytes = std::vector<std::uint8_t>;

// The channel the plug-in and its UI application speak JSON on.
inline constexpr const char* kQuorinChannel = "quorin";

// The most recently run engine that has not been shut down; null when there is none.
TavloEngine activeEngine();
// Engines initialised and not yet shut down, running or not.
std::size_t liveEngineCount();

// Moves the engine clock (TavloEngineGetCurrentTime) forward, so that tasks with later target times
// become due without waiting.
void advanceClock(std::chrono::nanoseconds delta);

// Waits until the engine's threads have handled everything given to them so far: messages and
// replies, events, and the frames they cause (while frames are held, only for the rest).
void flush(TavloEngine engine);

// ---- Messages from the UI application to the plug-in.

// The plug-in's answer; empty when the engine shut down before an answer came.
using ReplyFuture = std::shared_future<std::optional<Bytes>>;

// Sends `message` on `channel` with a response handle; returns once the engine has posted its
// delivery to the platform task runner. The future is ready once the reply has reached the UI
// application (call flush() before looking without waiting).
ReplyFuture send(TavloEngine engine, const std::string& channel, const Bytes& message);
ReplyFuture sendJson(TavloEngine engine, const std::string& json);  // on "quorin"
std::string text(const Bytes& bytes);

// ---- Messages from the plug-in to the UI application.

struct Message {
    std::string channel;
    Bytes data;
};
// Every message the plug-in sent, in order.
std::vector<Message> received(TavloEngine engine);
// The messages the plug-in sent since the last take, in order; the engine forgets them (for a long
// run that looks at each message once).
std::vector<Message> takeReceived(TavloEngine engine);
// The texts of the messages the plug-in sent on "quorin", in order.
std::vector<std::string> receivedJson(TavloEngine engine);

// ---- The text-input channel: a text field of the UI application.

struct TextFieldConfig {
    bool multiline = false;
    std::string inputAction = "TextInputAction.done";
    std::string text;
    long selectionBase = 0;
    long selectionExtent = 0;
};
// Focuses a new text field: attaches a text-input client for it and sets its editing state.
// Returns the client id.
int focusTextField(TavloEngine engine, const TextFieldConfig& config);
// Sets the focused field's editing state, as the UI application does when it changes the text itself.
void setTextFieldState(TavloEngine engine, const std::string& text, long selectionBase, long selectionExtent);
// Takes the focus away from the field: clears the text-input client.
void blurTextField(TavloEngine engine);

struct TextFieldState {
    int clientId = 0;  // 0 when no field has focus
    std::string text;
    long selectionBase = 0;
    long selectionExtent = 0;
    std::vector<std::string> actions;  // input actions the plug-in performed on the field
    int updates = 0;                   // editing-state updates the plug-in sent for the field
};
// The focused field as the UI application sees it after the plug-in's updates.
TextFieldState textField(TavloEngine engine);

// ---- The mouse-cursor channel.

// Asks for a system cursor kind ("basic", "resizeLeft", ...) as the UI application does on hover.
void requestCursor(TavloEngine engine, const std::string& kind);

// ---- The platform task runner.

// Posts a platform task from one of the engine's threads, with a target time on the engine clock;
// `task` runs when the embedder runs that task. Returns once the post has been made.
void postTask(TavloEngine engine, std::uint64_t targetTimeNanos, std::function<void()> task);

struct Stats {
    std::uint64_t tasksPosted = 0;   // platform tasks given to the embedder's post callback
    std::uint64_t tasksRun = 0;      // of those, run by the embedder
    bool startupTaskRun = false;     // the task the engine posts while it starts
    std::uint64_t framesPresented = 0;
};
Stats stats(TavloEngine engine);

// ---- What the embedder sent.

std::vector<TavloWindowMetricsEvent> windowMetrics(TavloEngine engine);
std::vector<TavloPointerEvent> pointerEvents(TavloEngine engine);

// ---- The screen.

struct Frame {
    std::size_t width = 0;
    std::size_t height = 0;
    Bytes bgra;  // width × height pixels, blue, green, red, alpha, top row first
};
// The last frame the engine presented (empty before the first).
Frame lastFrame(TavloEngine engine);
// Holds back the frames drawn from now on, as a busy raster thread does; releaseFrames presents
// them in order (for frames that arrive after the window was resized).
void holdFrames(TavloEngine engine);
void releaseFrames(TavloEngine engine);
// A status line the UI application shows at the bottom of its window; a new text draws a new frame.
void setStatusText(TavloEngine engine, const std::string& text);

}  // namespace tavloctl
