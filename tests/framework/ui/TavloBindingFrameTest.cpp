// Window metrics, pointer events and frames between the UI engine binding and the stand-in engine.
#include "TavloTestSupport.h"
#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/ArrayAllocationFailure.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

using quorin::test::EngineFiles;
using quorin::test::TavloBindingTest;
using yarlo::TavloBinding;

// The binding's pixel data, read under its texture lock.
tavloctl::Bytes pixels(TavloBinding& binding) {
    // The bytes are copied between lockTexture and unlockTexture, so the result is a snapshot that
    // later frames cannot alter; the tests compare such snapshots to see whether the surface's
    // buffer changed.
    binding.lockTexture();
    tavloctl::Bytes copy(binding.getTextureData(), binding.getTextureData() + binding.getTextureSize());
    binding.unlockTexture();
    return copy;
}

// Each step sends a logical size and a pixel ratio. The physical size is the floor of their
// product, with negative sides held at 0, and an event is expected only when that physical size
// differs from the last one. For example, 101 × 1.5 = 151.5 gives 151, -40 gives 0, and {-1, -7}
// after {-40, -30} is 0 × 0 again, so nothing is sent.
TEST_F(TavloBindingTest, WindowMetricsAreSentOncePerPhysicalSizeAndClampedAtZero) {
    struct Step {
        std::int64_t width, height;
        double ratio;
        bool sent;
        std::size_t physicalWidth, physicalHeight;
    };
    const std::vector<Step> steps = {
        {320, 200, 1.0, true, 320, 200},
        {320, 200, 1.0, false, 320, 200},   // same size: nothing
        {100, 50, 1.5, true, 150, 75},
        {101, 50, 1.5, true, 151, 75},      // floor(151.5)
        {-40, 30, 1.0, true, 0, 30},        // a window turned inside out
        {-40, -30, 1.0, true, 0, 0},
        {-1, -7, 1.0, false, 0, 0},         // still 0 × 0
        {64, 48, 1.0, true, 64, 48},
    };
    // Running total of expected events. Adding the bool counts 1 only for steps marked sent, so
    // the engine's full event list must have exactly this many entries.
    std::size_t events = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "@" << s.ratio);
        binding->sendWindowMetricsEvent(s.width, s.height, s.ratio);
        events += s.sent;
        // windowMetrics returns every event so far. On a step that sends nothing, back() is still
        // the previous event, whose size matches because the physical size did not change.
        const auto sent = tavloctl::windowMetrics(engine());
        ASSERT_EQ(sent.size(), events);
        EXPECT_EQ(sent.back().width, s.physicalWidth);
        EXPECT_EQ(sent.back().height, s.physicalHeight);
        // The texture follows the physical size on every step, sent or not, at 4 bytes per pixel;
        // for example, 150 × 75 gives 45000 bytes.
        EXPECT_EQ(binding->getTextureWidth(), s.physicalWidth);
        EXPECT_EQ(binding->getTextureHeight(), s.physicalHeight);
        EXPECT_EQ(binding->getTextureSize(), s.physicalWidth * s.physicalHeight * 4);
        // Ratio and record size are checked only when this step produced an event, so that back()
        // is this step's own event and not an older one.
        if (s.sent) {
            EXPECT_EQ(sent.back().pixel_ratio, s.ratio);
            EXPECT_EQ(sent.back().struct_size, sizeof(TavloWindowMetricsEvent));
        }
    }
}

// The new surface's buffer is made before anything changes: when that fails, the old size, its buffer
// and its frame stay, the engine hears nothing, and asking for the size again works.
TEST_F(TavloBindingTest, AFailedAllocationLeavesTheSurfaceAsItWasAndTheSizeCanBeAskedAgain) {
    // The flush lets a 320 × 200 frame arrive, so there is a valid surface whose bytes the failed
    // resize must leave untouched.
    binding->sendWindowMetricsEvent(320, 200, 1.0);
    tavloctl::flush(engine());
    ASSERT_TRUE(binding->isTextureValid());
    const auto frame = pixels(*binding);
    const auto sent = tavloctl::windowMetrics(engine()).size();

    // 333 × 222 × 4 = 295704 bytes, the buffer size for the new surface, so the failure hits that
    // buffer and no other allocation.
    quorin::test::failNextArrayAllocationOf(333 * 222 * 4);
    // The bad_alloc leaves sendWindowMetricsEvent, and the size, buffer and validity checked below
    // are those from before the call.
    EXPECT_THROW(binding->sendWindowMetricsEvent(333, 222, 1.0), std::bad_alloc);
    EXPECT_EQ(binding->getTextureWidth(), 320u);
    EXPECT_EQ(binding->getTextureHeight(), 200u);
    EXPECT_EQ(binding->getTextureSize(), 320u * 200u * 4u);
    EXPECT_TRUE(binding->isTextureValid());
    EXPECT_EQ(pixels(*binding), frame);
    EXPECT_EQ(tavloctl::windowMetrics(engine()).size(), sent) << "the engine is not told";

    // The same size is asked for again and must not be taken as a repeat, because the failed
    // attempt did not record 333 × 222 as the current size.
    binding->sendWindowMetricsEvent(333, 222, 1.0);
    tavloctl::flush(engine());
    const auto metrics = tavloctl::windowMetrics(engine());
    ASSERT_EQ(metrics.size(), sent + 1);
    EXPECT_EQ(metrics.back().width, 333u);
    EXPECT_EQ(metrics.back().height, 222u);
    EXPECT_TRUE(binding->isTextureValid()) << "frames of the new size arrive";
    // After the flush, the buffer holds the engine's last frame in BGRA order.
    EXPECT_EQ(pixels(*binding), tavloctl::lastFrame(engine()).bgra);
}

// Each side of the surface is held to what a texture can hold; a refused size is logged once.
TEST(TavloBindingSurface, EachSideIsBoundedByTheLargestTexture) {
    // Captures log lines so that the refusals of oversized sides can be counted.
    quorin::test::LogCapture log;
    EngineFiles files;
    TavloBinding binding(files.assets(), files.icuData());
    struct Step {
        std::int64_t width, height;
        std::size_t sentWidth, sentHeight;
        std::size_t events, refusals;
    };
    // events and refusals in each step are totals since the binding was made, carried across both
    // calls of check.
    auto check = [&](const std::vector<Step>& steps) {
        for (const auto& s : steps) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
            binding.sendWindowMetricsEvent(s.width, s.height, 1.0);
            const auto sent = tavloctl::windowMetrics(binding.getEngine());
            ASSERT_EQ(sent.size(), s.events);
            EXPECT_EQ(sent.back().width, s.sentWidth);
            EXPECT_EQ(sent.back().height, s.sentHeight);
            EXPECT_EQ(binding.getTextureSize(), s.sentWidth * s.sentHeight * 4);
            EXPECT_EQ(log.linesWith("larger than a texture can hold").size(), s.refusals);
        }
    };
    // Before setMaxSurfaceSide is called, each side is bounded by this constant. A 70000-wide
    // request is sent with its width cut to kSide, and its height of 3 is kept. Repeating it gives
    // the same clamped size, so it sends no event and logs no new line.
    constexpr std::size_t kSide = TavloBinding::kSmallestMaxTextureSide;
    check({
        {70000, 3, kSide, 3, 1, 1},   // 16 GiB were asked for before
        {70000, 3, kSide, 3, 1, 1},   // the same again: nothing sent, no new line
        {4, 1 << 20, 4, kSide, 2, 2},
        {640, 480, 640, 480, 3, 2},
    });
    // A smaller largest side, as the engine window sets it from OpenGL.
    binding.setMaxSurfaceSide(500);
    // With the bound at 500, 640 × 480 is sent as 500 × 480 and 320 × 600 as 320 × 500, each
    // logging a refusal, while 320 × 400 fits and raises neither count.
    check({{640, 480, 500, 480, 4, 3}, {320, 600, 320, 500, 5, 4}, {320, 400, 320, 400, 6, 4}});
}

TEST_F(TavloBindingTest, PresentedFramesAreCopiedWholeAndOnlyWhenTheContentChanges) {
    // No frame has arrived yet. Here the first frame is read right after the metrics event,
    // without a flush.
    EXPECT_FALSE(binding->isTextureValid());
    binding->sendWindowMetricsEvent(320, 200, 1.0);
    auto frame = tavloctl::lastFrame(engine());
    ASSERT_EQ(frame.width, 320u);
    ASSERT_EQ(frame.height, 200u);
    EXPECT_TRUE(binding->isTextureValid());
    EXPECT_EQ(pixels(*binding), frame.bgra);
    const auto presented = tavloctl::stats(engine()).framesPresented;

    // Idle: no new frame.
    binding->update();
    // Neither the idle update nor this status change makes the engine present a frame, so the
    // presented count stays the same.
    tavloctl::setStatusText(engine(), "");
    EXPECT_EQ(tavloctl::stats(engine()).framesPresented, presented);

    // A visible change presents exactly one frame, and the binding's buffer then equals that frame
    // byte for byte.
    tavloctl::setStatusText(engine(), "Status: ready");
    frame = tavloctl::lastFrame(engine());
    EXPECT_EQ(tavloctl::stats(engine()).framesPresented, presented + 1);
    EXPECT_EQ(pixels(*binding), frame.bgra);
}

TEST(TavloBindingFrames, FramesOfAnotherShapeThanTheSurfaceAreDropped) {
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // row bytes, rows
    EngineFiles files;
    // The callback is given each frame the binding takes, with its row length in bytes and its row
    // count; taken records these shapes.
    TavloBinding recording(files.assets(), files.icuData(), [&](const void*, std::size_t rowBytes, std::size_t rows) {
        taken.emplace_back(rowBytes, rows);
    });
    const TavloEngine engine = recording.getEngine();
    recording.sendWindowMetricsEvent(400, 300, 1.0);
    tavloctl::flush(engine);
    ASSERT_TRUE(recording.isTextureValid());

    // A frame for 400 × 300 is on its way when the window becomes 600 × 200: as many bytes, another shape.
    tavloctl::holdFrames(engine);
    tavloctl::setStatusText(engine, "drawn for the old size");
    // 600 × 200 has as many pixels as 400 × 300 (120000), so the byte count alone cannot tell the
    // frames apart. Only the row length and the row count can.
    recording.sendWindowMetricsEvent(600, 200, 1.0);
    // The surface stays invalid until a frame of the new shape arrives.
    EXPECT_FALSE(recording.isTextureValid());
    tavloctl::flush(engine);
    tavloctl::releaseFrames(engine);
    const auto frame = tavloctl::lastFrame(engine);

    // Three frames are presented: the first 400 × 300 one, the held frame drawn for the old size,
    // and the 600 × 200 one. Only two are taken: {1600, 300} (400 × 4 bytes per row) and {2400,
    // 200} (600 × 4), so the held frame was dropped.
    EXPECT_EQ(tavloctl::stats(engine).framesPresented, 3u);
    EXPECT_EQ(taken, (std::vector<std::pair<std::size_t, std::size_t>>{{1600, 300}, {2400, 200}}));
    ASSERT_EQ(frame.width, 600u);
    EXPECT_TRUE(recording.isTextureValid());
    EXPECT_EQ(pixels(recording), frame.bgra);
}

TEST_F(TavloBindingTest, PointerAndScrollEventsReachTheEngineOneAtATime) {
    binding->sendCursorEvent(kTavloPointerDown, 12.5, 40.0, kTavloPointerButtonMousePrimary);
    binding->sendCursorEvent(kTavloPointerHover, 3.0, 4.0, 0);
    // The arguments are phase, x, y, x delta, y delta, and a factor of 30 that scales the deltas:
    // -2 × 30 gives -60 below.
    binding->sendScrollEvent(kTavloPointerHover, 7.0, 8.0, 0.0, -2.0, 30);
    const auto events = tavloctl::pointerEvents(engine());
    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) {
        EXPECT_EQ(e.struct_size, sizeof(TavloPointerEvent));
        // Every event carries a nonzero timestamp and device 0.
        EXPECT_GT(e.timestamp, 0u);
        EXPECT_EQ(e.device, 0);
    }
    EXPECT_EQ(events[0].phase, kTavloPointerDown);
    EXPECT_EQ(events[0].x, 12.5);
    EXPECT_EQ(events[0].y, 40.0);
    EXPECT_EQ(events[0].buttons, kTavloPointerButtonMousePrimary);
    EXPECT_EQ(events[0].device_kind, kTavloPointerDeviceKindMouse);
    EXPECT_EQ(events[0].signal_kind, kTavloPointerSignalKindNone);
    EXPECT_EQ(events[1].phase, kTavloPointerHover);
    EXPECT_EQ(events[1].buttons, 0);
    EXPECT_EQ(events[2].signal_kind, kTavloPointerSignalKindScroll);
    EXPECT_EQ(events[2].scroll_delta_x, 0.0);
    EXPECT_EQ(events[2].scroll_delta_y, -60.0);
    EXPECT_EQ(events[2].x, 7.0);
    // The scroll event's device kind is checked as the raw value 0, not as the mouse kind the
    // button events carry.
    EXPECT_EQ(static_cast<int>(events[2].device_kind), 0);
}

}  // namespace
