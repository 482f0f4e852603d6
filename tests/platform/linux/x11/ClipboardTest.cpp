// The clipboard against a real X server: xclip sets the CLIPBOARD selection, Xlib reads it back.
#include "framework/core/util/SystemUtils.h"

#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace yarlo::util;

namespace {

// Each test gets its own virtual X server, with DISPLAY pointing at it, so xclip and GetClipboard
// both talk to that server. observer is a separate connection, used only to watch who owns
// CLIPBOARD.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // XInitThreads must run before any other Xlib call for Xlib to be used from several
        // threads, as ScriptedOwner's thread does.
        XInitThreads();
        setenv("DISPLAY", server.display().c_str(), 1);
        // XOpenDisplay(nullptr) reads DISPLAY, which is why setenv comes first.
        observer.reset(XOpenDisplay(nullptr));
        ASSERT_TRUE(observer);
        // With False the server creates the atom if it does not exist yet, so clipboard is always
        // a usable atom.
        clipboard = XInternAtom(observer.get(), "CLIPBOARD", False);
    }

    // xclip takes the selection from a background copy of itself after it has ended, so the test waits
    // for the selection to change hands before it reads.
    void setAndWait(const std::string& text) {
        // The owner before the call is kept so the loop can tell when xclip's background copy has
        // taken over.
        const Window previous = XGetSelectionOwner(observer.get(), clipboard);
        SetClipboard(text);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The loop spins with yield for at most 10 seconds, and each XGetSelectionOwner is a round
        // trip to the server.
        while (XGetSelectionOwner(observer.get(), clipboard) == previous && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_NE(XGetSelectionOwner(observer.get(), clipboard), previous);
    }

    quorin::test::XvfbServer server;
    // XCloseDisplay acts as the deleter, so the connection closes with the fixture. The pointer
    // starts null, and ASSERT_TRUE catches a failed open.
    std::unique_ptr<Display, int (*)(Display*)> observer{nullptr, XCloseDisplay};
    Atom clipboard = 0;
};

TEST_F(ClipboardTest, TextSetThroughXclipComesBackUnchanged) {
    // The cases cover shell metacharacters, newlines, multi-byte UTF-8 and a single character.
    for (const std::string text : {"plain", "it's \"quoted\"; $HOME `id` $(id) | &", "two\nlines\n", "Grüße, ✈ 東京", "x"}) {
        SCOPED_TRACE(text);
        setAndWait(text);
        EXPECT_EQ(GetClipboard(), text);
    }
}

TEST_F(ClipboardTest, TextEndsAtItsFirstZeroByte) {
    // The explicit length 12 keeps the zero byte, and only the part before it may come back.
    setAndWait(std::string("before\0after", 12));
    EXPECT_EQ(GetClipboard(), "before");
}

// No client owns CLIPBOARD on this fresh server, so GetClipboard must return at once rather than
// wait out its timeout.
TEST_F(ClipboardTest, NoOwnerGivesEmptyText) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetClipboard(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(ClipboardTest, OwnerThatNeverAnswersGivesEmptyTextAfterAboutOneSecond) {
    std::unique_ptr<Display, int (*)(Display*)> owner(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(owner);
    // The window belongs to a second connection that never reads its events, so the
    // SelectionRequest sent by GetClipboard is never answered.
    const Window window = XCreateSimpleWindow(owner.get(), DefaultRootWindow(owner.get()), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(owner.get(), "CLIPBOARD", False);
    XSetSelectionOwner(owner.get(), clipboard, window, CurrentTime);
    // XSync makes sure the server has taken the ownership change before GetClipboard asks for the
    // text.
    XSync(owner.get(), False);
    ASSERT_EQ(XGetSelectionOwner(owner.get(), clipboard), window);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetClipboard(), "");
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows GetClipboard waited out its timeout, and the upper bound that it did
    // not wait much longer.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
}

// An owner of the selection that this test plays: it answers each request as it is told, from a thread.
class ScriptedOwner {
public:
    // Text puts "scripted" as STRING, and Incremental puts an INCR size announcement. Refuse puts
    // nothing and answers with property None, which tells the requestor the conversion failed.
    enum class Answer { Text, Incremental, Refuse };

    // Ownership is set and synced before the serving thread starts, so a GetClipboard call right
    // after construction already finds this owner.
    explicit ScriptedOwner(Answer answer) : answer_(answer), display_(XOpenDisplay(nullptr)) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
        XSync(display_, False);
        // The read end of this pipe lets the destructor wake the thread out of poll.
        if (pipe(stop_) != 0)
            throw std::runtime_error("pipe");
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedOwner() {
        // One byte makes stop_[0] readable, which ends serve(). join comes before XCloseDisplay
        // because the thread still uses display_.
        [[maybe_unused]] auto written = write(stop_[1], "s", 1);
        thread_.join();
        close(stop_[0]);
        close(stop_[1]);
        XCloseDisplay(display_);
    }
    int requests() const { return requests_; }

private:
    // Queued events are drained first, then the thread polls the X socket and the stop pipe.
    // XPending is checked before each poll because Xlib may already hold events read off the
    // socket, and poll would not report those.
    void serve() {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest)
                    reply(event.xselectionrequest);
            }
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
            poll(fds, 2, -1);
            // Stopping is checked only after the events already queued have been answered.
            if (fds[1].revents & POLLIN)
                return;
        }
    }

    void reply(const XSelectionRequestEvent& request) {
        // The counter is atomic because the test thread reads it while this thread writes it.
        ++requests_;
        // Value-initialised, so every field not set below is zero.
        XSelectionEvent notify{};
        notify.type = SelectionNotify;
        notify.display = display_;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.time = request.time;
        notify.property = None;
        if (answer_ == Answer::Text) {
            const char text[] = "scripted";
            // Format 8 with sizeof text - 1 sends the 8 characters without the terminating zero.
            XChangeProperty(display_, request.requestor, request.property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text), sizeof text - 1);
            notify.property = request.property;
        } else if (answer_ == Answer::Incremental) {
            // The announced size, 0x616161 bytes, reads as "aaa" if taken for text.
            const long size = 0x616161;
            // Xlib takes format-32 data as an array of long, so the single item is a long.
            XChangeProperty(display_, request.requestor, request.property, XInternAtom(display_, "INCR", False), 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
            notify.property = request.property;
        }
        // With event mask 0 the event goes to the client that created the requestor window.
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&notify));
        // The flush sends the reply now, rather than leaving it in Xlib's buffer while the thread
        // sleeps in poll.
        XFlush(display_);
    }

    Answer answer_;
    Display* display_;
    Window window_ = 0;
    int stop_[2] = {-1, -1};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

TEST_F(ClipboardTest, OwnerAnswersAreReadAsTextOnlyWhenTheyHoldTheText) {
    const std::vector<std::pair<ScriptedOwner::Answer, std::string>> cases{
        {ScriptedOwner::Answer::Text, "scripted"},
        // Large texts come in pieces; the first answer holds only their size.
        {ScriptedOwner::Answer::Incremental, ""},
        {ScriptedOwner::Answer::Refuse, ""},
    };
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(answer));
        ScriptedOwner owner(answer);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(GetClipboard(), expected);
        // Exactly one request shows GetClipboard neither retried nor went on to fetch pieces of
        // the INCR transfer.
        EXPECT_EQ(owner.requests(), 1);
        // Each answer must be handled well within the timeout that an unanswered request costs.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    }
}

}  // namespace
