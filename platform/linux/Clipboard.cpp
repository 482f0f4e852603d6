// The desktop clipboard: read through Xlib as the CLIPBOARD selection, written through xclip.
#include "framework/core/util/SystemUtils.h"
#include "platform/linux/ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace yarlo::util {
namespace {

// The owner of the selection gets this long to answer, so that a stuck owner cannot stall the caller.
constexpr auto kAnswerDeadline = std::chrono::milliseconds(1000);
// Unrelated events read before giving up.
constexpr int kMaxOtherEvents = 200;
constexpr long kMaxPropertyLength = 1000000;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

// Waits for the answer to the conversion request; false when none comes in time.
bool waitForSelectionNotify(Display* display, Atom selection, XEvent& event) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    int otherEvents = 0;
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.selection == selection)
                return true;
            if (++otherEvents >= kMaxOtherEvents)
                return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()) + 1);
    }
}

std::size_t byteLength(int format, unsigned long items) {
    switch (format) {
    case 8:
        return items;
    case 16:
        return items * sizeof(short);
    case 32:
        return items * sizeof(long);
    default:
        return 0;
    }
}

}  // namespace

std::string GetClipboard() {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    const unsigned long black = BlackPixel(d, screen);
    const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, black, black);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom property = XInternAtom(d, "DRT_DATA", False);
    XConvertSelection(d, clipboard, XA_STRING, property, window, CurrentTime);
    XSync(d, False);

    XEvent event;
    if (!waitForSelectionNotify(d, clipboard, event) || event.xselection.property == None)
        return {};

    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char* raw = nullptr;
    const int status = XGetWindowProperty(d, window, property, 0, kMaxPropertyLength, False, AnyPropertyType, &type,
                                          &format, &items, &bytesAfter, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    std::string result;
    // An owner that sends its text in pieces (INCR) leaves only a size here, which is not the text.
    if (status == Success && data && type != XInternAtom(d, "INCR", False)) {
        const auto* text = reinterpret_cast<const char*>(data.get());
        result.assign(text, strnlen(text, byteLength(format, items)));
    }
    data.reset();
    XDeleteProperty(d, window, property);
    return result;
}

void SetClipboard(const std::string& text) {
    yarlo::posix::runProgram({"xclip", "-sel", "c"}, &text);
}

}  // namespace yarlo::util
