#pragma once
// Camera of the stand-in simulator: its own views and the camera control a plug-in can take.
#include <XPLMCamera.h>
#include <XPLMDefs.h>

namespace simctl {

// View types ("sim/graphics/view/view_type") of the views the stand-in knows.
inline constexpr int kViewForwardWith2dPanel = 1000;
inline constexpr int kViewTower = 1014;
inline constexpr int kViewRunway = 1015;
inline constexpr int kViewChase = 1017;
inline constexpr int kViewCircle = 1018;
inline constexpr int kViewStillSpot = 1020;
inline constexpr int kViewLinearSpot = 1021;
inline constexpr int kViewForwardWithHud = 1023;
inline constexpr int kViewForwardWithNothing = 1024;
inline constexpr int kView3dCockpit = 1026;
inline constexpr int kViewFreeCamera = 1028;
inline constexpr int kViewRideAlong = 1031;

// The camera the simulator draws while no plug-in controls it (the cockpit, chase or tower view).
// After reset() it is all zero with zoom 1.
void setSimulatorCamera(const XPLMCameraPosition_t& camera);

// The camera drawn by the last frame (the plug-in's while it controls the camera); what
// XPLMReadCameraPosition answers.
XPLMCameraPosition_t drawnCamera();

bool cameraControlled();
XPLMPluginID cameraControllingPlugin();
XPLMCameraControlDuration cameraControlDuration();

// The user (or a view command) selects a view: sets the view type and whether it is external, and a
// plug-in that holds the camera until the view changes loses it (its callback is called at once with
// the losing-control flag and no record). On ordinary calls the record a callback gets holds
// non-numbers: its content on entry is undefined.
void selectView(int viewType, bool external);

}  // namespace simctl
