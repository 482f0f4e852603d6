// Key sniffers: every key the user types goes first to the sniffers registered before windows, then to
// the window with the keyboard focus, then to the sniffers registered after windows, in registration
// order; a sniffer that returns 0 consumes the key, and so does a focused window.
#include "calling_plugin.h"
#include "core.h"

#include <XPLMDisplay.h>
#include <simctl/keys.h>
#include <simctl/sim.h>

#include <memory>

namespace simctl {
namespace detail {
bool deliverKeyToFocusedWindow(char key, XPLMKeyFlags flags, char virtualKey);
}
namespace {

struct Sniffer {
    XPLMKeySniffer_f callback = nullptr;
    bool beforeWindows = false;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    bool alive = true;
};

std::vector<std::shared_ptr<Sniffer>>& sniffers() {
    static std::vector<std::shared_ptr<Sniffer>> list;
    return list;
}

void resetKeys() { sniffers().clear(); }

detail::AreaHooks hooks(resetKeys);

}  // namespace

bool typeKey(char key, XPLMKeyFlags flags, char virtualKey) {
    // Sniffers added while a key is delivered see the next key; those removed are skipped at once.
    const auto list = sniffers();
    for (bool beforeWindows : {true, false}) {
        if (!beforeWindows && detail::deliverKeyToFocusedWindow(key, flags, virtualKey))
            return false;
        for (const auto& sniffer : list) {
            if (!sniffer->alive || sniffer->beforeWindows != beforeWindows)
                continue;
            detail::CallingPlugin calling(sniffer->owner);
            if (sniffer->callback(key, flags, virtualKey, sniffer->refcon) == 0)
                return false;
        }
    }
    return true;
}

int keySnifferCount() { return static_cast<int>(sniffers().size()); }

}  // namespace simctl

using simctl::detail::enter;

XPLM_API int XPLMRegisterKeySniffer(XPLMKeySniffer_f inCallback, int inBeforeWindows, void* inRefcon) {
    enter("XPLMRegisterKeySniffer", "{}", inBeforeWindows);
    if (!inCallback)
        return 0;
    auto sniffer = std::make_shared<simctl::Sniffer>();
    sniffer->callback = inCallback;
    sniffer->beforeWindows = inBeforeWindows != 0;
    sniffer->refcon = inRefcon;
    sniffer->owner = simctl::currentPlugin();
    simctl::sniffers().push_back(std::move(sniffer));
    return 1;
}

XPLM_API int XPLMUnregisterKeySniffer(XPLMKeySniffer_f inCallback, int inBeforeWindows, void* inRefcon) {
    enter("XPLMUnregisterKeySniffer", "{}", inBeforeWindows);
    auto& list = simctl::sniffers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        const auto& s = **it;
        if (s.callback == inCallback && s.beforeWindows == (inBeforeWindows != 0) && s.refcon == inRefcon) {
            (*it)->alive = false;
            list.erase(it);
            return 1;
        }
    }
    return 0;
}
