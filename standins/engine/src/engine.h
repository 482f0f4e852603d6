#pragma once
// The stand-in engine's state. Two threads of its own: the UI thread runs the UI application (every
// member under "UI thread" is touched there only), the raster thread draws and presents frames.
#include "worker.h"

#include <tavlo/embedder.h>
#include <tavloctl/engine.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct _TavloTaskRunner {
    TavloEngine engine;
};

struct _TavloPlatformMessageResponseHandle {
    std::uint64_t id;
};

namespace tavlo_standin {

// What one frame shows; a frame is drawn only when this changes.
struct Scene {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::string> lines;
    bool operator==(const Scene&) const = default;
};

}  // namespace tavlo_standin

struct _TavloEngine {
    // Configuration, fixed at initialisation.
    TavloSoftwareSurfacePresentCallback present = nullptr;
    void* userData = nullptr;
    TavloPlatformMessageCallback messageCallback = nullptr;
    TavloTaskRunnerDescription platformRunner{};
    _TavloTaskRunner runnerHandle{this};
    std::string assetsPath;
    std::string icuDataPath;

    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};

    // Platform tasks posted to the embedder and not yet run (any thread).
    std::mutex tasksMutex;
    std::unordered_map<std::uint64_t, std::function<void()>> tasks;
    std::uint64_t lastTaskId = 0;
    std::atomic<std::uint64_t> tasksPosted{0};
    std::atomic<std::uint64_t> tasksRun{0};
    std::atomic<bool> startupTaskRun{false};

    // Response handles of delivered messages that wait for an answer (any thread).
    struct PendingReply {
        std::unique_ptr<_TavloPlatformMessageResponseHandle> handle;
        std::shared_ptr<std::promise<std::optional<tavloctl::Bytes>>> promise;
    };
    std::mutex repliesMutex;
    std::map<const TavloPlatformMessageResponseHandle*, PendingReply> replies;
    std::uint64_t lastReplyId = 0;

    // UI thread: the UI application.
    struct TextField {
        tavloctl::TextFieldState state;
        bool multiline = false;
        std::string inputAction;
    };
    std::vector<tavloctl::Message> received;
    std::vector<TavloWindowMetricsEvent> metrics;
    std::vector<TavloPointerEvent> pointers;
    std::vector<std::string> menuLines;
    TextField field;
    int lastClientId = 0;
    std::string status;
    std::size_t width = 0;
    std::size_t height = 0;
    tavlo_standin::Scene shownScene;

    // Raster thread: the last presented frame, read by the control API.
    std::mutex frameMutex;
    tavloctl::Frame frame;
    std::atomic<std::uint64_t> framesPresented{0};

    // Frames held back by the control API: the raster thread waits at the gate while it is closed.
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool gateClosed = false;

    tavlo_standin::Worker ui;
    tavlo_standin::Worker raster;

    // Any thread. False when the engine is stopping: the task is not posted.
    bool postPlatformTask(std::function<void()> task, std::uint64_t targetTime);
    // UI thread: sends a message of the UI application to the plug-in.
    tavloctl::ReplyFuture deliver(const std::string& channel, tavloctl::Bytes data, bool wantsReply);
    void deliverJson(const std::string& channel, const std::string& json);
    // UI thread: a message from the plug-in.
    void onPluginMessage(tavloctl::Message message);
    // UI thread: draws a new frame when what the application shows has changed.
    void updateScene();
    // Raster thread.
    void render(const tavlo_standin::Scene& scene);
};

namespace tavlo_standin {

// The engine for a handle that has been initialised and not shut down; null otherwise.
TavloEngine findEngine(TavloEngine engine);
void registerEngine(TavloEngine engine);
void unregisterEngine(TavloEngine engine);
std::uint64_t now();

}  // namespace tavlo_standin
