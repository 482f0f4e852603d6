#pragma once
// The framework's embedding of the UI engine. One binding runs one engine that shows one UI
// application: it starts the engine with software rendering and a platform task runner of its own,
// so that the engine's platform work (and every message of the UI application) runs on the
// simulator's main thread inside `update`. Frames arrive on the engine's raster thread and are
// copied into a pixel buffer that the owning window uploads under the texture lock.
#include "framework/core/signal/Signal.h"
#include "framework/ui/TavloMouseCursor.h"
#include "framework/ui/TavloTextInput.h"

#include <tavlo/embedder.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace yarlo {

class TavloBinding {
public:
    using FrameCallback = std::function<void(const void* bytes, std::size_t rowBytes, std::size_t rows)>;
    using PlatformChannelHandler = std::function<void(const TavloPlatformMessage*)>;
    using QueuedTask = std::pair<std::uint64_t, TavloTask>;  // target time on the engine clock, task

    // Puts the earliest target time on top of the task heap.
    struct CompareTavloTask {
        bool operator()(const QueuedTask& a, const QueuedTask& b) const { return a.first > b.first; }
    };

    // Starts the engine; failures leave the binding invalid and are logged.
    TavloBinding(const std::string& assetPath, const std::string& icuDataPath, FrameCallback frameCallback = {});
    // Runs the due tasks once more and shuts the engine down.
    ~TavloBinding();
    TavloBinding(const TavloBinding&) = delete;
    TavloBinding& operator=(const TavloBinding&) = delete;

    bool isValid() const { return valid_; }
    // Runs the engine tasks that are due now (main thread).
    void update();

    // The engine's task post callback; called from any engine thread.
    static void postTaskCallback(TavloTask task, std::uint64_t targetTime, void* userData);

    // Logical size; sizes below zero count as zero, and each physical side is held to the largest
    // texture side (a refused size is logged). The new pixel buffer is made before anything changes:
    // when that allocation throws, the binding keeps its surface and the same size can be asked again.
    void sendWindowMetricsEvent(std::int64_t width, std::int64_t height, double pixelRatio);
    // The largest side, in pixels, of a texture that the surface's frames go into; the engine window sets
    // it from OpenGL. Until then it is the smallest that OpenGL 4.5 promises.
    void setMaxSurfaceSide(std::uint64_t pixels) { maxSurfaceSide_ = pixels; }
    static constexpr std::uint64_t kSmallestMaxTextureSide = 16384;
    // Positions in pixels from the surface's top left; buttons a TavloPointerMouseButtons set.
    void sendCursorEvent(TavloPointerPhase phase, double x, double y, std::int64_t buttons);
    void sendScrollEvent(TavloPointerPhase phase, double x, double y, double dx, double dy, int scale);
    void sendCharEvent(std::uint32_t codePoint) { textInput_.onChar(codePoint); }
    void sendTextEvent(const std::string& text) { textInput_.onText(text); }
    void sendSpecialKeyEvent(TavloTextInput::KeyCode key) { textInput_.onSpecialKey(key); }
    void setCursorKind(const std::string& kind) { mouseCursor_.setCurrentKind(kind); }
    bool isCursorBasicKind() const { return mouseCursor_.isBasicKind(); }
    const std::string& getCursorKind() const { return mouseCursor_.getCurrentKind(); }
    void showCurrentCursor() { mouseCursor_.showCurrentCursor(); }

    // The pixel buffer: read the data only between lockTexture and unlockTexture.
    void lockTexture() { textureMutex_.lock(); }
    void unlockTexture() { textureMutex_.unlock(); }
    bool isTextureValid() const { return frameValid_; }
    const std::uint8_t* getTextureData() const { return pixelData_.get(); }
    std::uint64_t getTextureSize() const { return pixelDataSize_; }
    std::uint64_t getTextureWidth() const { return width_; }
    std::uint64_t getTextureHeight() const { return height_; }
    // Changes whenever the pixel data does (a presented frame, a new surface size); read it under the lock.
    std::uint64_t getFrameSerial() const { return frameSerial_; }

    TavloEngine getEngine() const { return engine_; }
    // The binding keeps only a weak reference: the handler lives as long as its owner keeps it.
    void registerPlatformChannelHandler(const std::shared_ptr<PlatformChannelHandler>& handler);
    // kTavloInternalInconsistency without an engine; runs the due tasks after a successful send when asked.
    TavloEngineResult sendPlatformMessage(const TavloPlatformMessage* message, bool runTasksNow);

    Signal<> textInputActivated;
    Signal<> textInputDeactivated;
    Signal<const TavloPlatformMessage*> platformMessageReceived;

private:
    static bool presentCallback(void* userData, const void* allocation, std::size_t rowBytes, std::size_t rows);
    static void platformMessageCallback(const TavloPlatformMessage* message, void* userData);
    static bool runsTaskOnCurrentThread(void* userData);

    void start();
    void present(const void* allocation, std::size_t rowBytes, std::size_t rows);
    void dispatch(const TavloPlatformMessage* message);

    bool valid_ = false;
    std::atomic<bool> running_{false};
    std::mutex taskMutex_;
    std::mutex textureMutex_;
    std::string assetPath_;
    std::string icuDataPath_;
    TavloEngine engine_ = nullptr;
    FrameCallback frameCallback_;
    TavloTextInput textInput_;
    TavloMouseCursor mouseCursor_;
    // Written by the raster thread under the texture mutex and read by windows before they lock it.
    std::atomic<bool> frameValid_{false};
    std::unique_ptr<std::uint8_t[]> pixelData_;
    std::uint64_t pixelDataSize_ = 0;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    double pixelRatio_ = 1.0;
    std::uint64_t maxSurfaceSide_ = kSmallestMaxTextureSide;
    std::uint64_t frameSerial_ = 0;
    std::vector<std::weak_ptr<PlatformChannelHandler>> channelHandlers_;
    std::vector<QueuedTask> taskQueue_;  // a heap ordered by CompareTavloTask
};

}  // namespace yarlo
