/*
 * Declares the camera-control calls: a duration enum, a position struct holding location, pitch,
 * heading, roll and zoom, and a control callback. The callback receives a position to fill, a
 * losing-control flag and the refcon passed to XPLMControlCamera.
 */
#ifndef QUORIN_XPLM_CAMERA_H
#define QUORIN_XPLM_CAMERA_H
#include "XPLMDefs.h"

enum {
    xplm_ControlCameraUntilViewChanges = 1,
    xplm_ControlCameraForever = 2
};
/* Carries one of the two duration constants above. */
typedef int XPLMCameraControlDuration;

typedef struct {
    float x;
    float y;
    float z;
    float pitch;
    float heading;
    float roll;
    float zoom;
} XPLMCameraPosition_t;

typedef int (* XPLMCameraControl_f)(XPLMCameraPosition_t * outCameraPosition, int inIsLosingControl, void * inRefcon);

XPLM_API void XPLMControlCamera(XPLMCameraControlDuration inHowLong, XPLMCameraControl_f inControlFunc, void * inRefcon);
XPLM_API void XPLMDontControlCamera(void);
XPLM_API int XPLMIsCameraBeingControlled(XPLMCameraControlDuration * outCameraControlDuration);
XPLM_API void XPLMReadCameraPosition(XPLMCameraPosition_t * outCameraPosition);

#endif
