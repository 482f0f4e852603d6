// The embedding interface of the stand-in engine.
#include "engine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace tavlo_standin {

namespace {

// Guards registry, which findEngine, lastStartedEngine and engineCount read from any thread.
std::mutex registryMutex;
std::vector<TavloEngine> registry;  // initialised and not shut down, oldest first
// Added to the steady clock by now(). It is shared, so advanceClock shifts time for all engines at
// once.
std::atomic<std::int64_t> clockOffset{0};

// Only the software renderer is accepted, with a matching struct size and a present callback.
bool validRenderer(const TavloRendererConfig* config) {
    return config && config->type == kTavloRendererSoftware &&
           config->software.struct_size == sizeof(TavloSoftwareRendererConfig) &&
           config->software.surface_present_callback;
}

bool validTaskRunners(const TavloCustomTaskRunners* runners) {
    // Only the platform thread's tasks are handed to the embedder; this engine keeps its render
    // tasks on its own raster thread.
    return runners && runners->struct_size == sizeof(TavloCustomTaskRunners) && runners->platform_task_runner &&
           runners->platform_task_runner->struct_size == sizeof(TavloTaskRunnerDescription) &&
           runners->platform_task_runner->post_task_callback && !runners->render_task_runner;
}

}  // namespace

// Compares the pointer only and never dereferences it, so stale handles are rejected without being
// touched.
TavloEngine findEngine(TavloEngine engine) {
    std::lock_guard lock(registryMutex);
    return std::find(registry.begin(), registry.end(), engine) != registry.end() ? engine : nullptr;
}

void registerEngine(TavloEngine engine) {
    std::lock_guard lock(registryMutex);
    registry.push_back(engine);
}

void unregisterEngine(TavloEngine engine) {
    std::lock_guard lock(registryMutex);
    std::erase(registry, engine);
}

// Scans from the newest registration backwards.
TavloEngine lastStartedEngine() {
    std::lock_guard lock(registryMutex);
    for (auto it = registry.rbegin(); it != registry.rend(); ++it)
        if ((*it)->started && !(*it)->stopping)
            return *it;
    return nullptr;
}

std::size_t engineCount() {
    std::lock_guard lock(registryMutex);
    return registry.size();
}

void advanceClock(std::int64_t nanos) { clockOffset += nanos; }

// Steady-clock nanoseconds plus the offset. A negative advance moves time back.
std::uint64_t now() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() +
                                      clockOffset.load());
}

}  // namespace tavlo_standin

using tavlo_standin::findEngine;

// The task is stored under a fresh id, counting from 1. The embedder gets only {runner handle, id}
// and later passes them to TavloEngineRunTask.
bool _TavloEngine::postPlatformTask(std::function<void()> task, std::uint64_t targetTime) {
    if (stopping)
        return false;
    std::uint64_t id;
    {
        std::lock_guard lock(tasksMutex);
        id = ++lastTaskId;
        tasks.emplace(id, std::move(task));
    }
    ++tasksPosted;
    // The callback runs outside tasksMutex, so an embedder that calls TavloEngineRunTask from
    // inside it does not relock a mutex its own thread holds.
    platformRunner.post_task_callback(TavloTask{&runnerHandle, id}, targetTime, platformRunner.user_data);
    return true;
}

extern "C" {

TavloEngineResult TavloEngineInitialize(size_t version, const TavloRendererConfig* config,
                                        const TavloProjectArgs* args, void* user_data, TavloEngine* engine_out) {
    // A version mismatch is reported before any argument is checked.
    if (version != TAVLO_ENGINE_VERSION)
        return kTavloInvalidLibraryVersion;
    if (!engine_out || !tavlo_standin::validRenderer(config) || !args || args->struct_size != sizeof(TavloProjectArgs) ||
        !args->assets_path || !args->icu_data_path || !tavlo_standin::validTaskRunners(args->custom_task_runners))
        return kTavloInvalidArguments;
    // The engine is registered but not started. The asset and ICU paths are only checked when it
    // is run.
    auto* engine = new _TavloEngine;
    engine->present = config->software.surface_present_callback;
    engine->userData = user_data;
    engine->messageCallback = args->platform_message_callback;
    // The runner description is copied, so the caller's args need not outlive this call.
    engine->platformRunner = *args->custom_task_runners->platform_task_runner;
    engine->assetsPath = args->assets_path;
    engine->icuDataPath = args->icu_data_path;
    tavlo_standin::registerEngine(engine);
    *engine_out = engine;
    return kTavloSuccess;
}

TavloEngineResult TavloEngineRunInitialized(TavloEngine handle) {
    TavloEngine engine = findEngine(handle);
    // A second run of the same engine is rejected.
    if (!engine || engine->started)
        return kTavloInvalidArguments;
    // The application's assets and the ICU data are loaded now; the engine does not run without them.
    std::error_code ec;
    if (!std::filesystem::is_directory(engine->assetsPath, ec) ||
        !std::filesystem::is_regular_file(engine->icuDataPath, ec))
        return kTavloInvalidArguments;
    // Both workers start before started is set, so control calls never see a started engine
    // without its threads.
    engine->ui.start();
    engine->raster.start();
    engine->started = true;
    // The engine's first platform task goes out while it starts, before this call returns.
    engine->ui.call([engine] {
        engine->postPlatformTask([engine] { engine->startupTaskRun = true; }, tavlo_standin::now());
    });
    return kTavloSuccess;
}

TavloEngineResult TavloEngineShutdown(TavloEngine handle) {
    TavloEngine engine = findEngine(handle);
    if (!engine)
        return kTavloInvalidArguments;
    // Set first, so that render and postPlatformTask return early for the work still drained by
    // stop().
    engine->stopping = true;
    {
        std::lock_guard lock(engine->gateMutex);
        // Opening the gate lets a raster thread held by holdFrames finish, so raster.stop() does
        // not wait on it.
        engine->gateClosed = false;
    }
    engine->gateOpened.notify_all();
    // Queued work still runs, but posts no tasks and presents no frames.
    engine->ui.stop();
    engine->raster.stop();
    tavlo_standin::unregisterEngine(engine);
    // Replies never answered resolve to nullopt, so no one waiting on their futures is left
    // blocked.
    for (auto& [handle, pending] : engine->replies)
        pending.promise->set_value(std::nullopt);
    delete engine;
    return kTavloSuccess;
}

uint64_t TavloEngineGetCurrentTime(void) { return tavlo_standin::now(); }

TavloEngineResult TavloEngineRunTask(TavloEngine handle, const TavloTask* task) {
    TavloEngine engine = findEngine(handle);
    // The task must carry this engine's runner handle.
    if (!engine || !task || task->runner != &engine->runnerHandle)
        return kTavloInvalidArguments;
    std::function<void()> work;
    {
        std::lock_guard lock(engine->tasksMutex);
        auto it = engine->tasks.find(task->task);
        if (it == engine->tasks.end())
            return kTavloInvalidArguments;
        // The task is taken out before it runs, so each id runs once; running it again returns
        // kTavloInvalidArguments.
        work = std::move(it->second);
        engine->tasks.erase(it);
    }
    ++engine->tasksRun;
    // Runs outside tasksMutex, so the task may post further tasks.
    work();
    return kTavloSuccess;
}

TavloEngineResult TavloEngineSendWindowMetricsEvent(TavloEngine handle, const TavloWindowMetricsEvent* event) {
    TavloEngine engine = findEngine(handle);
    if (!engine || !engine->started || !event || event->struct_size != sizeof(TavloWindowMetricsEvent))
        return kTavloInvalidArguments;
    // The event is copied because the caller's pointer is only valid during this call. It is
    // applied later on the UI thread, where the new size redraws the scene.
    const TavloWindowMetricsEvent copy = *event;
    engine->ui.post([engine, copy] {
        engine->metrics.push_back(copy);
        engine->width = copy.width;
        engine->height = copy.height;
        engine->updateScene();
    });
    return kTavloSuccess;
}

TavloEngineResult TavloEngineSendPointerEvent(TavloEngine handle, const TavloPointerEvent* events,
                                              size_t events_count) {
    TavloEngine engine = findEngine(handle);
    if (!engine || !engine->started || (!events && events_count != 0))
        return kTavloInvalidArguments;
    // Every struct is checked before anything is copied, so one bad size rejects the whole batch.
    // A null array with a count of zero is accepted.
    for (size_t i = 0; i < events_count; ++i)
        if (events[i].struct_size != sizeof(TavloPointerEvent))
            return kTavloInvalidArguments;
    std::vector<TavloPointerEvent> copy(events, events + events_count);
    engine->ui.post([engine, copy = std::move(copy)] {
        engine->pointers.insert(engine->pointers.end(), copy.begin(), copy.end());
    });
    return kTavloSuccess;
}

TavloEngineResult TavloEngineSendPlatformMessage(TavloEngine handle, const TavloPlatformMessage* message) {
    TavloEngine engine = findEngine(handle);
    // Answers to the embedder's own messages are not offered: it sends without a response handle.
    if (!engine || !engine->started || !message || message->struct_size != sizeof(TavloPlatformMessage) ||
        !message->channel || (!message->message && message->message_size != 0) || message->response_handle)
        return kTavloInvalidArguments;
    // Channel and bytes are copied before the handoff to the UI thread.
    tavloctl::Message copy{message->channel, tavloctl::Bytes(message->message, message->message + message->message_size)};
    engine->ui.post([engine, copy = std::move(copy)]() mutable { engine->onPluginMessage(std::move(copy)); });
    return kTavloSuccess;
}

TavloEngineResult TavloEngineSendPlatformMessageResponse(TavloEngine handle,
                                                         const TavloPlatformMessageResponseHandle* response,
                                                         const uint8_t* data, size_t data_length) {
    // The engine need not be started here; only a known handle is required.
    TavloEngine engine = findEngine(handle);
    if (!engine || !response || (!data && data_length != 0))
        return kTavloInvalidArguments;
    std::shared_ptr<std::promise<std::optional<tavloctl::Bytes>>> promise;
    {
        std::lock_guard lock(engine->repliesMutex);
        auto it = engine->replies.find(response);
        if (it == engine->replies.end())
            return kTavloInvalidArguments;  // unknown, or answered already
        // Erasing the entry makes a second answer to the same handle fail.
        promise = std::move(it->second.promise);
        engine->replies.erase(it);
    }
    tavloctl::Bytes reply(data, data + data_length);
    // The answer reaches the UI application on its own thread.
    if (!engine->ui.post([promise, reply] { promise->set_value(reply); }))
        promise->set_value(std::move(reply));
    return kTavloSuccess;
}

}  // extern "C"
