// Draw callbacks: registered per phase and before/after flag, with the plug-in that registered them.
#include "calling_plugin.h"
#include "core.h"
#include "draw_phases.h"

#include <XPLMDisplay.h>
#include <simctl/gl.h>
#include <simctl/sim.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace simctl {
namespace {

// One registration. The serial is unique for the whole run, so a copy of the entry can later be
// matched to the live list even when an identical function, phase, before flag and refcon is
// unregistered and then registered again.
struct DrawCallback {
    XPLMDrawCallback_f function = nullptr;
    int phase = 0;
    bool before = false;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    std::uint64_t serial = 0;
};

struct DrawState {
    std::vector<DrawCallback> callbacks;
    // Only ever grows. The reset hook clears the list but keeps this counter, so a serial from
    // before a reset never matches a later registration.
    std::uint64_t nextSerial = 1;
};

DrawState& state() {
    static DrawState s;
    return s;
}

detail::AreaHooks hooks([] { state().callbacks.clear(); });

// A linear scan by serial. It is what lets a callback that is removed mid-phase be skipped, even
// though the entry still sits in the copy being walked.
bool stillRegistered(std::uint64_t serial) {
    const auto& list = state().callbacks;
    return std::any_of(list.begin(), list.end(), [&](const DrawCallback& c) { return c.serial == serial; });
}

}  // namespace

namespace detail {

void runDrawPhase(int phase) {
    for (const bool before : {true, false}) {
        // A copy rather than iterators into the live vector, because a callback may push_back or
        // erase, which would invalidate them.
        std::vector<DrawCallback> due;
        for (const auto& c : state().callbacks)
            if (c.phase == phase && c.before == before)
                due.push_back(c);
        for (const auto& c : due) {
            if (!stillRegistered(c.serial))
                continue;
            // Scoped to this iteration, so the owner is current only for this one call.
            CallingPlugin calling(c.owner);
            c.function(phase, before ? 1 : 0, c.refcon);
        }
    }
}

}  // namespace detail

namespace gl {

int drawCallbackCount(int phase, bool before) {
    const auto& list = state().callbacks;
    return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const DrawCallback& c) {
        return c.phase == phase && c.before == before;
    }));
}

}  // namespace gl
}  // namespace simctl

XPLM_API int XPLMRegisterDrawCallback(XPLMDrawCallback_f inCallback, XPLMDrawingPhase inPhase, int inWantsBefore,
                                      void* inRefcon) {
    simctl::detail::enter("XPLMRegisterDrawCallback", "{}, {}", inPhase, inWantsBefore);
    if (!inCallback)
        return 0;
    auto& s = simctl::state();
    // The owner is the plug-in current at registration time. Duplicates are not rejected:
    // registering the same tuple twice adds two entries, and both are called.
    s.callbacks.push_back({inCallback, inPhase, inWantsBefore != 0, inRefcon, simctl::currentPlugin(), s.nextSerial++});
    return 1;
}

XPLM_API int XPLMUnregisterDrawCallback(XPLMDrawCallback_f inCallback, XPLMDrawingPhase inPhase, int inWantsBefore,
                                        void* inRefcon) {
    simctl::detail::enter("XPLMUnregisterDrawCallback", "{}, {}", inPhase, inWantsBefore);
    auto& list = simctl::state().callbacks;
    // The owner is not compared. Only the first match is erased, so a tuple registered twice needs
    // two unregister calls.
    const auto found = std::find_if(list.begin(), list.end(), [&](const simctl::DrawCallback& c) {
        return c.function == inCallback && c.phase == inPhase && c.before == (inWantsBefore != 0) &&
               c.refcon == inRefcon;
    });
    if (found == list.end())
        return 0;
    list.erase(found);
    return 1;
}
