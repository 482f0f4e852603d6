// Clicks reach the hook as real mouse input (SendInput) on a window of this thread, which plays the
// simulator's main window; a message loop that looks at each message before taking it (as many do)
// makes the system call the hook twice per message.
#include "platform/windows/InteriorSceneMouseHook.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using quorin::InteriorSceneMouseHook;

namespace {

// Button and wheel messages that reached windowProc, in the order they arrived. Each case clears
// it, so only the messages from that case's input are kept.
std::vector<UINT> g_windowMessages;
// Left-button releases that reached a hook installed before the one under test, which is later in the chain.
int g_passedOnReleases = 0;
// Handle of the observer hook that SetUp installs. observerProc needs it to pass each call on with
// CallNextHookEx.
HHOOK g_observer = nullptr;

// The range covers the down, up and double-click messages of the left, right and middle buttons.
// WM_MOUSEMOVE lies just below it, so the pointer move that send puts first is not recorded.
bool isMouseButtonOrWheel(UINT message) {
    return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) || message == WM_MOUSEWHEEL;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (isMouseButtonOrWheel(message))
        g_windowMessages.push_back(message);
    return DefWindowProcW(window, message, w, l);
}

// Counts a release only on HC_ACTION. The extra call the hook gets with HC_NOREMOVE, when
// runLoopUntil peeks without removing, is not counted, so one release adds exactly one.
LRESULT CALLBACK observerProc(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && message == WM_LBUTTONUP)
        ++g_passedOnReleases;
    return CallNextHookEx(g_observer, code, message, data);
}

// Starts from a zeroed INPUT. For button and wheel events dx and dy are 0, a relative move of
// nothing, so the pointer stays where the first move put it.
INPUT mouseInput(DWORD flags, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    return input;
}

class MouseHookTest : public testing::Test {
protected:
    // The observer is installed before any InteriorSceneMouseHook, so every hook a test installs
    // later runs ahead of it in the chain. A release the observer counts is therefore one that the
    // hook under test passed on.
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuorinSimulatorWindow";
        RegisterClassW(&windowClass);
        // A topmost visible popup at the screen's top-left corner, 200 by 200, so the point (100,
        // 100) that send moves to is its middle.
        window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"Simulator", WS_POPUP | WS_VISIBLE, 0, 0,
                                 200, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr) << "no window: is there a display?";
        SetForegroundWindow(window);
        SetFocus(window);
        // A thread hook on this thread only, so it sees just the input for windows of this thread.
        g_observer = SetWindowsHookExW(WH_MOUSE, observerProc, GetModuleHandleW(nullptr), GetCurrentThreadId());
        ASSERT_NE(g_observer, nullptr);
        // Dispatches whatever creating the window queued, then resets the counters, so a test
        // starts with empty records.
        drain();
        g_windowMessages.clear();
        g_passedOnReleases = 0;
    }

    void TearDown() override {
        UnhookWindowsHookEx(g_observer);
        DestroyWindow(window);
    }

    // Sends the input over the middle of the window and runs the message loop until `last` was taken.
    bool send(std::vector<INPUT> inputs, UINT last) {
        // Absolute coordinates run from 0 to 65535 across the primary screen. On a screen 1920
        // wide, 100 * 65535 / 1919 = 3415, which maps back to about pixel 100.
        INPUT move = mouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
        move.mi.dx = 100 * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        move.mi.dy = 100 * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
        // The move goes first, so every button and wheel event of the case happens over the middle
        // of the window.
        inputs.insert(inputs.begin(), move);
        // SendInput returns how many events it inserted; fewer than were given means the input was
        // blocked.
        if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
            return false;
        return runLoopUntil(last);
    }

    bool click() {
        return send({mouseInput(MOUSEEVENTF_LEFTDOWN), mouseInput(MOUSEEVENTF_LEFTUP)}, WM_LBUTTONUP);
    }

    // Gives the input 20 seconds to arrive. Each message is first peeked without removal and then
    // removed, which is the double look described in the file's header, so the hook is called
    // twice per message. It returns as soon as `last` has been dispatched, so later messages stay
    // queued.
    bool runLoopUntil(UINT last) {
        const ULONGLONG deadline = GetTickCount64() + 20000;
        for (;;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
                // Between the two peeks the queue can come up empty; the loop then goes back to
                // waiting.
                if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                    break;
                DispatchMessageW(&message);
                if (message.message == last)
                    return true;
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline)
                return false;
            // Sleeps until any input reaches the queue or the time left runs out, then checks
            // again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        }
    }

    // Dispatches only what is already queued; it never waits.
    void drain() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    HWND window = nullptr;
};

// One input case and what it must cause.
struct InputCase {
    const char* what;
    std::vector<INPUT> inputs;
    UINT last;
    // The value the pick callback returns. The background case uses 0 and expects `picked` to stay
    // empty.
    std::uint32_t idUnderMouse;
    int picks;                   // calls of pickModel
    std::vector<std::uint32_t> picked;     // ids handed on
    std::vector<UINT> window;    // mouse messages the window still gets
    // Left releases the observer must count, which means releases the hook under test passed on.
    int passedOnReleases;
};

TEST_F(MouseHookTest, OneLeftReleaseIsOnePickAndEveryMessageGoesOn) {
    const std::vector<InputCase> cases = {
        {"left click on model 2", {mouseInput(MOUSEEVENTF_LEFTDOWN), mouseInput(MOUSEEVENTF_LEFTUP)}, WM_LBUTTONUP, 2, 1,
         {2}, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"left click on the background", {mouseInput(MOUSEEVENTF_LEFTDOWN), mouseInput(MOUSEEVENTF_LEFTUP)},
         WM_LBUTTONUP, 0, 1, {}, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"right click", {mouseInput(MOUSEEVENTF_RIGHTDOWN), mouseInput(MOUSEEVENTF_RIGHTUP)}, WM_RBUTTONUP, 2, 0, {},
         {WM_RBUTTONDOWN, WM_RBUTTONUP}, 0},
        {"wheel", {mouseInput(MOUSEEVENTF_WHEEL, WHEEL_DELTA)}, WM_MOUSEWHEEL, 2, 0, {}, {WM_MOUSEWHEEL}, 0},
        {"left press without release", {mouseInput(MOUSEEVENTF_LEFTDOWN)}, WM_LBUTTONDOWN, 2, 0, {}, {WM_LBUTTONDOWN}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int picks = 0;
        std::vector<std::uint32_t> picked;
        {
            // The first callback counts its calls and, through the comma operator, returns the
            // case's id. The second records each id it is handed.
            InteriorSceneMouseHook hook([&] { return ++picks, c.idUnderMouse; }, [&](std::uint32_t id) { picked.push_back(id); });
            ASSERT_TRUE(hook.isInstalled());
            // Cleared after the hook is installed, so only the case's own input is counted.
            g_windowMessages.clear();
            g_passedOnReleases = 0;
            ASSERT_TRUE(send(c.inputs, c.last)) << "the input never arrived";
            EXPECT_EQ(picks, c.picks);
            EXPECT_EQ(picked, c.picked);
            EXPECT_EQ(g_windowMessages, c.window);
            EXPECT_EQ(g_passedOnReleases, c.passedOnReleases);
        }
        // A button left down is released without a hook.
        if (c.last == WM_LBUTTONDOWN) {
            // Only "left press without release" ends with WM_LBUTTONDOWN. Its button is released
            // here, after its hook is gone, so the next case starts with the button up.
            ASSERT_TRUE(send({mouseInput(MOUSEEVENTF_LEFTUP)}, WM_LBUTTONUP));
        }
    }
}

// The hook is made and destroyed within one statement. The click that follows must cause no pick,
// while the observer still sees its one release.
TEST_F(MouseHookTest, NoClickIsPickedOnceTheHookIsGone) {
    int picks = 0;
    { InteriorSceneMouseHook hook([&] { return ++picks, 1u; }, [](std::uint32_t) {}); }
    ASSERT_TRUE(click());
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(g_passedOnReleases, 1);
}

TEST_F(MouseHookTest, HandlerThatReplacesTheHookKeepsRunningAndTheNewHookTakesTheNextClick) {
    std::unique_ptr<InteriorSceneMouseHook> hook;
    std::vector<std::uint32_t> picked;
    bool captureAliveInsideTheCall = false;
    std::weak_ptr<int> firstCapture;

    // Like the scene being pushed again from its pick handler: the hook is removed and made anew.
    std::function<void()> setUp;
    // Each call makes a fresh capture holding the number of ids picked so far, then replaces
    // `hook`. That destroys the previous hook together with the handler that owns the previous
    // capture.
    setUp = [&] {
        auto capture = std::make_shared<int>(static_cast<int>(picked.size()));
        // Keeps a weak reference to the first capture only. Whether it is still alive inside the
        // first handler shows whether that running handler was destroyed when setUp replaced the
        // hook.
        if (firstCapture.expired())
            firstCapture = capture;
        hook = std::make_unique<InteriorSceneMouseHook>(
            [] { return 3u; },
            [&, capture](std::uint32_t id) {
                // First click: id 3 and capture 0 give 30. The replacement hook's capture is 1, so
                // the second click gives 31.
                picked.push_back(id * 10 + static_cast<std::uint32_t>(*capture));
                setUp();
                captureAliveInsideTheCall = !firstCapture.expired();
            });
    };
    setUp();

    ASSERT_TRUE(click());
    EXPECT_TRUE(captureAliveInsideTheCall) << "the running handler was destroyed under it";
    ASSERT_TRUE(click());
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{30, 31}));
    // Both releases reached the observer, once from the old hook and once from its replacement.
    EXPECT_EQ(g_passedOnReleases, 2);
    // Locals are destroyed in reverse order, so without this `hook` would be destroyed after
    // `picked` and the other locals its handler refers to; this removes it while they still exist.
    hook.reset();
}

}  // namespace
