// Camera control: one plug-in at a time may supply the camera position each frame, either until the
// view changes or for good. The simulator's view commands change the view.
#include "calling_plugin.h"
#include "core.h"

#include <XPLMCamera.h>
#include <simctl/camera.h>
#include <simctl/commands.h>
#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <limits>
#include <optional>

namespace simctl {
namespace {

constexpr XPLMCameraPosition_t kNeutralCamera{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
// The record a controller is handed holds nothing it may use: a controller that reads it shows.
constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();
constexpr XPLMCameraPosition_t kUndefinedCamera{kUndefined, kUndefined, kUndefined, kUndefined,
                                                kUndefined, kUndefined, kUndefined};

struct Control {
    XPLMCameraControl_f callback = nullptr;
    void* refcon = nullptr;
    XPLMCameraControlDuration duration = 0;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
};

struct CameraState {
    XPLMCameraPosition_t simulator = kNeutralCamera;
    XPLMCameraPosition_t drawn = kNeutralCamera;
    bool controlled = false;
    Control control;
};

CameraState& state() {
    static CameraState s;
    return s;
}

// The holder is told that it lost the camera; it gets no record then.
void takeAwayControl() {
    auto& s = state();
    if (!s.controlled)
        return;
    const Control lost = s.control;
    s.controlled = false;
    s.control = {};
    detail::CallingPlugin calling(lost.owner);
    lost.callback(nullptr, 1, lost.refcon);
}

void drawCamera() {
    auto& s = state();
    if (!s.controlled) {
        s.drawn = s.simulator;
        return;
    }
    const Control control = s.control;
    XPLMCameraPosition_t camera = kUndefinedCamera;
    int keep = 0;
    {
        detail::CallingPlugin calling(control.owner);
        keep = control.callback(&camera, 0, control.refcon);
    }
    if (keep) {
        s.drawn = camera;
        return;
    }
    // Returning 0 gives the camera back; the simulator draws this frame itself.
    if (s.controlled && s.control.callback == control.callback && s.control.refcon == control.refcon) {
        s.controlled = false;
        s.control = {};
    }
    s.drawn = s.simulator;
}

void resetCamera() { state() = CameraState{}; }

// A view whose type the stand-in does not know keeps the view type dataref as it is.
void changeView(std::optional<int> viewType, bool external) {
    if (viewType)
        setInt("sim/graphics/view/view_type", *viewType);
    setInt("sim/graphics/view/view_is_external", external ? 1 : 0);
    if (state().controlled && state().control.duration == xplm_ControlCameraUntilViewChanges)
        takeAwayControl();
}

detail::AreaHooks hooks(resetCamera, detail::kCameraOrder, drawCamera);

BuiltinCommand viewCommand(const char* name, const char* description, std::optional<int> viewType, bool external) {
    return {name, description, [viewType, external](XPLMCommandPhase phase) {
                if (phase == xplm_CommandBegin)
                    changeView(viewType, external);
            }};
}

BuiltinCommandTable viewCommands({
    viewCommand("sim/view/default_view", "Default view.", kView3dCockpit, false),
    viewCommand("sim/view/free_camera", "Free camera.", kViewFreeCamera, true),
    viewCommand("sim/view/forward_with_2d_panel", "Forward with 2-D panel.", kViewForwardWith2dPanel, false),
    viewCommand("sim/view/forward_with_hud", "Forward with HUD.", kViewForwardWithHud, false),
    viewCommand("sim/view/forward_with_nothing", "Forward with nothing.", kViewForwardWithNothing, false),
    viewCommand("sim/view/linear_spot", "Linear spot.", kViewLinearSpot, true),
    viewCommand("sim/view/still_spot", "Still spot.", kViewStillSpot, true),
    viewCommand("sim/view/runway", "Runway.", kViewRunway, true),
    viewCommand("sim/view/circle", "Circle.", kViewCircle, true),
    viewCommand("sim/view/tower", "Tower.", kViewTower, true),
    viewCommand("sim/view/ridealong", "Ride-along.", kViewRideAlong, true),
    viewCommand("sim/view/track_weapon", "Track weapon.", std::nullopt, true),
    viewCommand("sim/view/chase", "Chase.", kViewChase, true),
});

}  // namespace

void setSimulatorCamera(const XPLMCameraPosition_t& camera) {
    auto& s = state();
    s.simulator = camera;
    if (!s.controlled)
        s.drawn = camera;
}

XPLMCameraPosition_t drawnCamera() { return state().drawn; }
bool cameraControlled() { return state().controlled; }
XPLMPluginID cameraControllingPlugin() { return state().controlled ? state().control.owner : XPLM_NO_PLUGIN_ID; }
XPLMCameraControlDuration cameraControlDuration() { return state().controlled ? state().control.duration : 0; }

void selectView(int viewType, bool external) { changeView(viewType, external); }

}  // namespace simctl

using simctl::detail::enter;
using simctl::detail::reportFault;

XPLM_API void XPLMControlCamera(XPLMCameraControlDuration inHowLong, XPLMCameraControl_f inControlFunc, void* inRefcon) {
    enter("XPLMControlCamera", "{}", inHowLong);
    if (!inControlFunc) {
        reportFault("XPLMControlCamera without a control function");
        return;
    }
    if (inHowLong != xplm_ControlCameraUntilViewChanges && inHowLong != xplm_ControlCameraForever) {
        reportFault(fmt::format("XPLMControlCamera with the unknown duration {}", inHowLong));
        return;
    }
    auto& s = simctl::state();
    const XPLMPluginID caller = simctl::currentPlugin();
    // Another plug-in that holds the camera is told that it lost it; the holder itself just re-registers.
    if (s.controlled && s.control.owner != caller)
        simctl::takeAwayControl();
    s.controlled = true;
    s.control = {inControlFunc, inRefcon, inHowLong, caller};
}

XPLM_API void XPLMDontControlCamera(void) {
    enter("XPLMDontControlCamera");
    auto& s = simctl::state();
    // Given up without a losing-control call; a plug-in that does not hold the camera changes nothing.
    if (s.controlled && s.control.owner == simctl::currentPlugin()) {
        s.controlled = false;
        s.control = {};
    }
}

XPLM_API int XPLMIsCameraBeingControlled(XPLMCameraControlDuration* outCameraControlDuration) {
    enter("XPLMIsCameraBeingControlled");
    const auto& s = simctl::state();
    if (!s.controlled)
        return 0;
    if (outCameraControlDuration)
        *outCameraControlDuration = s.control.duration;
    return 1;
}

XPLM_API void XPLMReadCameraPosition(XPLMCameraPosition_t* outCameraPosition) {
    enter("XPLMReadCameraPosition");
    if (outCameraPosition)
        *outCameraPosition = simctl::state().drawn;
}
