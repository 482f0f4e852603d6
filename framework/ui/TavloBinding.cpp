/*
 * Hosts an engine with a software renderer and drains its platform task runner itself. The engine
 * posts tasks through postTaskCallback into a time-ordered heap, and update runs those that are
 * due. Presented frames are copied, under textureMutex_, into a pixel buffer sized by
 * sendWindowMetricsEvent and then handed to the frame callback. Platform messages fan out to the
 * text input, the mouse cursor, the signal's subscribers and the registered channel handlers. The
 * engine holds this object's address as user data, so the object must not move while the engine
 * lives. Posts are taken only between a successful start and the first step of the destructor.
 */
#include "framework/ui/TavloBinding.h"

#include "framework/core/logger/LogService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "tavlo_binding";
// Sides are taken as at most this before they are bounded, so that the conversion cannot overflow.
constexpr double kLargestSide = 1 << 30;

// Physical pixels for one side: the product is floored, made zero when it is not positive and
// capped at kLargestSide; 333 at ratio 1.5 gives 499.5, floored to 499, while a negative side or
// ratio gives 0.
std::uint64_t physicalSize(std::int64_t logical, double pixelRatio) {
    const double scaled = std::floor(static_cast<double>(logical) * pixelRatio);
    // NaN fails both comparisons and ends at zero as well.
    if (!(scaled > 0.0))
        return 0;
    // The cap comes before the cast, so an infinite or huge product becomes 2^30 (1073741824)
    // instead of an out-of-range conversion.
    return static_cast<std::uint64_t>(std::min(scaled, kLargestSide));
}

// Rethrowing is the only way to reach the message inside an exception_ptr; anything not derived
// from std::exception is logged without one.
void logHandlerFailure(const char* handler, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "{} failed on a platform message: {}", handler, e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "{} failed on a platform message", handler);
    }
}

// Runs one handler and swallows whatever it throws, so the caller goes on to the next.
template <typename F>
void guarded(const char* handler, F&& call) {
    try {
        call();
    } catch (...) {
        logHandlerFailure(handler, std::current_exception());
    }
}

}  // namespace

// A failing start is logged and not rethrown, so the object is always built; valid_ then stays
// false and sendPlatformMessage refuses work.
TavloBinding::TavloBinding(const std::string& assetPath, const std::string& icuDataPath, FrameCallback frameCallback)
    : assetPath_(assetPath), icuDataPath_(icuDataPath), frameCallback_(std::move(frameCallback)) {
    try {
        start();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::critical, kTag, "exception caught while running the engine {}", e.what());
    }
}

void TavloBinding::start() {
    // The software renderer hands each frame to presentCallback, which copies it into pixelData_.
    TavloRendererConfig renderer{};
    renderer.type = kTavloRendererSoftware;
    renderer.software.struct_size = sizeof(TavloSoftwareRendererConfig);
    renderer.software.surface_present_callback = &TavloBinding::presentCallback;

    // The platform task runner is this object: posts reach postTaskCallback with this as user
    // data, and runsTaskOnCurrentThread answers yes on every call.
    TavloTaskRunnerDescription platformRunner{};
    platformRunner.struct_size = sizeof(TavloTaskRunnerDescription);
    platformRunner.user_data = this;
    platformRunner.runs_task_on_current_thread_callback = &TavloBinding::runsTaskOnCurrentThread;
    platformRunner.post_task_callback = &TavloBinding::postTaskCallback;
    platformRunner.identifier = 0;

    TavloCustomTaskRunners runners{};
    runners.struct_size = sizeof(TavloCustomTaskRunners);
    runners.platform_task_runner = &platformRunner;

    TavloProjectArgs args{};
    args.struct_size = sizeof(TavloProjectArgs);
    args.assets_path = assetPath_.c_str();
    args.icu_data_path = icuDataPath_.c_str();
    // Platform messages reach platformMessageCallback with the user data given to
    // TavloEngineInitialize, which is this object.
    args.platform_message_callback = &TavloBinding::platformMessageCallback;
    args.custom_task_runners = &runners;

    // A failure can leave engine_ null or set, and both cases are checked below.
    TavloEngineInitialize(TAVLO_ENGINE_VERSION, &renderer, &args, this, &engine_);
    // An engine that fails to run leaves valid_ and running_ false, so its posts are dropped and
    // the destructor only shuts it down.
    if (!engine_ || TavloEngineRunInitialized(engine_) != kTavloSuccess) {
        LogService::getInstance().log(LogService::critical, kTag, "the engine did not start with the assets in {}",
                                      assetPath_);
        return;
    }
    // The text input and cursor get the engine only after it runs; the text input's client changes
    // are forwarded as this binding's activation signals.
    textInput_.setEngine(engine_);
    textInput_.clientSet.connect([this](int) { textInputActivated.emit(); });
    textInput_.clientCleared.connect([this] { textInputDeactivated.emit(); });
    mouseCursor_.setEngine(engine_);
    // Valid only once everything above has been set up; posts are taken from now on.
    valid_ = true;
    // running_ is set under taskMutex_, the lock that every post takes to read it.
    std::lock_guard lock(taskMutex_);
    running_ = true;
}

TavloBinding::~TavloBinding() {
    {
        // Posts stop first, so tasks posted during the final update are dropped and the drain
        // below ends.
        std::lock_guard lock(taskMutex_);
        running_ = false;
    }
    try {
        // Tasks already due run once more before shutdown; tasks scheduled for later are discarded
        // with the queue.
        if (valid_)
            update();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "exception caught while stopping the engine {}", e.what());
    }
    // An engine that was initialised but did not run is released as well.
    if (engine_)
        TavloEngineShutdown(engine_);
}

void TavloBinding::update() {
    // now is read once: a task posted during the drain with a later target waits for the next
    // update, while one already due runs in this loop.
    const std::uint64_t now = TavloEngineGetCurrentTime();
    for (;;) {
        TavloTask task;
        {
            std::lock_guard lock(taskMutex_);
            // The heap front is the next task; when it is scheduled after now, none is due.
            if (taskQueue_.empty() || taskQueue_.front().first > now)
                return;
            // pop_heap moves the front to the back, where it is copied and then removed.
            std::pop_heap(taskQueue_.begin(), taskQueue_.end(), CompareTavloTask());
            task = taskQueue_.back().second;
            taskQueue_.pop_back();
        }
        // The task runs outside the lock, so a post made while it runs can take the lock.
        TavloEngineRunTask(engine_, &task);
    }
}

void TavloBinding::postTaskCallback(TavloTask task, std::uint64_t targetTime, void* userData) {
    auto* self = static_cast<TavloBinding*>(userData);
    try {
        std::lock_guard lock(self->taskMutex_);
        // Posts before start finishes, or after destruction begins, are dropped.
        if (!self->running_)
            return;
        // A failed allocation while the queue grows is logged and the task is lost, instead of the
        // exception reaching the engine.
        self->taskQueue_.emplace_back(targetTime, task);
        std::push_heap(self->taskQueue_.begin(), self->taskQueue_.end(), CompareTavloTask());
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "engine task dropped: {}", e.what());
    }
}

bool TavloBinding::runsTaskOnCurrentThread(void*) { return true; }

bool TavloBinding::presentCallback(void* userData, const void* allocation, std::size_t rowBytes, std::size_t rows) {
    static_cast<TavloBinding*>(userData)->present(allocation, rowBytes, rows);
    // The engine is always told the frame was presented, even when present dropped it.
    return true;
}

void TavloBinding::present(const void* allocation, std::size_t rowBytes, std::size_t rows) {
    try {
        std::lock_guard lock(textureMutex_);
        // Only a frame of exactly the surface's shape is taken; one drawn for another size is dropped.
        if (!allocation || pixelDataSize_ == 0 || rowBytes != width_ * 4 || rows != height_)
            return;
        // frameValid_, frameSerial_ and the pixels change together under textureMutex_, and the
        // serial shows a reader that a new frame came.
        frameValid_ = true;
        ++frameSerial_;
        // rowBytes equals width_ * 4 here, so the frame is exactly pixelDataSize_ bytes and its
        // rows need no repacking.
        std::memcpy(pixelData_.get(), allocation, pixelDataSize_);
        // The callback runs under textureMutex_ and receives the engine's buffer, not the copy.
        if (frameCallback_)
            frameCallback_(allocation, rowBytes, rows);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "frame callback failed: {}", e.what());
    }
}

void TavloBinding::platformMessageCallback(const TavloPlatformMessage* message, void* userData) {
    try {
        // Anything that dispatch itself throws, such as a failing console write, stays out of the
        // engine.
        static_cast<TavloBinding*>(userData)->dispatch(message);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "platform message dropped: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "platform message dropped");
    }
}

void TavloBinding::dispatch(const TavloPlatformMessage* message) {
    // A message without a channel is ignored by every handler.
    if (!message || !message->channel)
        return;
    // The channel and raw body of each message are echoed to standard output.
    std::cout << "message received [" << message->channel << "] ";
    if (message->message)
        std::cout.write(reinterpret_cast<const char*>(message->message), static_cast<std::streamsize>(message->message_size));
    std::cout << std::endl;

    // Every handler sees every message; one that fails stops none of the others.
    guarded("text input", [&] { textInput_.onPlatformMessage(message); });
    guarded("mouse cursor", [&] { mouseCursor_.onPlatformMessage(message); });
    // Failures of the signal's subscribers are passed to the lambda and logged.
    platformMessageReceived.emit_each([](std::exception_ptr e) { logHandlerFailure("a subscriber", e); }, message);
    for (std::size_t i = 0; i < channelHandlers_.size();) {
        // Handlers are held weakly; one whose owner released it is erased here, and i is not
        // advanced because the next handler has moved into its slot.
        const std::shared_ptr<PlatformChannelHandler> handler = channelHandlers_[i].lock();
        if (!handler) {
            channelHandlers_.erase(channelHandlers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The shared_ptr from lock keeps the handler alive while it runs.
        guarded("a channel handler", [&] { (*handler)(message); });
        ++i;
    }
}

void TavloBinding::sendWindowMetricsEvent(std::int64_t width, std::int64_t height, double pixelRatio) {
    // 800 x 600 at ratio 2 asks for 1600 x 1200; were maxSurfaceSide_ 1024, the surface would
    // become 1024 x 1024 and the warning below would be logged.
    const std::uint64_t askedWidth = physicalSize(width, pixelRatio);
    const std::uint64_t askedHeight = physicalSize(height, pixelRatio);
    const std::uint64_t physicalWidth = std::min(askedWidth, maxSurfaceSide_);
    const std::uint64_t physicalHeight = std::min(askedHeight, maxSurfaceSide_);
    // An unchanged physical size sends nothing, even when pixelRatio differs from the last call.
    if (physicalWidth == width_ && physicalHeight == height_)
        return;
    if (physicalWidth != askedWidth || physicalHeight != askedHeight)
        LogService::getInstance().log(LogService::warn, kTag,
                                      "an engine surface of {} x {} pixels is larger than a texture can hold ({} a "
                                      "side): it is made {} x {}",
                                      askedWidth, askedHeight, maxSurfaceSide_, physicalWidth, physicalHeight);
    // The new buffer is made before anything changes: when that fails, the binding keeps its surface.
    const std::uint64_t size = physicalWidth * physicalHeight * 4;
    // 1600 x 1200 takes 1600 * 1200 * 4 = 7,680,000 bytes; each side is at most 2^30, so the
    // product fits in 64 bits.
    auto fresh = std::make_unique<std::uint8_t[]>(size);
    {
        std::lock_guard lock(textureMutex_);
        pixelData_ = std::move(fresh);
        // The old frame does not fit the new size, so it stays invalid until present copies one of
        // the new shape; the serial still moves so readers notice the change.
        frameValid_ = false;
        width_ = physicalWidth;
        height_ = physicalHeight;
        pixelDataSize_ = size;
        ++frameSerial_;
    }
    TavloWindowMetricsEvent event{};
    event.struct_size = sizeof(TavloWindowMetricsEvent);
    event.width = physicalWidth;
    event.height = physicalHeight;
    event.pixel_ratio = pixelRatio;
    // The engine learns the new size only after the buffer exists, so a frame it presents at that
    // size is taken by present.
    TavloEngineSendWindowMetricsEvent(engine_, &event);
}

namespace {

// Wall-clock microseconds since the epoch, as nanoseconds divided by 1000.
std::size_t timestampMicros() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 1000);
}

}  // namespace

void TavloBinding::sendCursorEvent(TavloPointerPhase phase, double x, double y, std::int64_t buttons) {
    TavloPointerEvent event{};
    event.struct_size = sizeof(TavloPointerEvent);
    event.phase = phase;
    event.timestamp = timestampMicros();
    // Positions are multiplied by pixelRatio_ here; scroll events below pass theirs unchanged.
    event.x = x * pixelRatio_;
    event.y = y * pixelRatio_;
    event.device = 0;
    event.signal_kind = kTavloPointerSignalKindNone;
    event.device_kind = kTavloPointerDeviceKindMouse;
    event.buttons = buttons;
    TavloEngineSendPointerEvent(engine_, &event, 1);
}

void TavloBinding::sendScrollEvent(TavloPointerPhase phase, double x, double y, double dx, double dy, int scale) {
    TavloPointerEvent event{};
    event.struct_size = sizeof(TavloPointerEvent);
    event.phase = phase;
    event.timestamp = timestampMicros();
    event.x = x;
    event.y = y;
    event.device = 0;
    event.signal_kind = kTavloPointerSignalKindScroll;
    // Deltas are multiplied by scale: a dy of 1 with scale 20 becomes 20.
    event.scroll_delta_x = dx * scale;
    event.scroll_delta_y = dy * scale;
    event.buttons = 0;
    TavloEngineSendPointerEvent(engine_, &event, 1);
}

void TavloBinding::registerPlatformChannelHandler(const std::shared_ptr<PlatformChannelHandler>& handler) {
    // Only a weak reference is kept, so the caller must hold the shared_ptr for the handler to
    // keep receiving messages; dispatch erases it once it is released.
    channelHandlers_.emplace_back(handler);
}

TavloEngineResult TavloBinding::sendPlatformMessage(const TavloPlatformMessage* message, bool runTasksNow) {
    // Before a successful start there is no engine to send to.
    if (!valid_)
        return kTavloInternalInconsistency;
    const TavloEngineResult result = TavloEngineSendPlatformMessage(engine_, message);
    if (result != kTavloSuccess)
        return result;
    // With runTasksNow, tasks that are already due run at once instead of at the next update.
    if (runTasksNow)
        update();
    return result;
}

}  // namespace yarlo
