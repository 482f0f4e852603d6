/*
 * Declares terrain probing: a probe type, result codes, an opaque probe handle, and a result
 * struct of location, normal, velocity and a wet flag.
 */
#ifndef QUORIN_XPLM_SCENERY_H
#define QUORIN_XPLM_SCENERY_H
#include "XPLMDefs.h"

enum {
    xplm_ProbeY = 0
};
typedef int XPLMProbeType;

enum {
    xplm_ProbeHitTerrain = 0,
    xplm_ProbeError = 1,
    xplm_ProbeMissed = 2
};
typedef int XPLMProbeResult;

typedef void * XPLMProbeRef;

typedef struct {
    int structSize;
    float locationX;
    float locationY;
    float locationZ;
    float normalX;
    float normalY;
    float normalZ;
    float velocityX;
    float velocityY;
    float velocityZ;
    int is_wet;
} XPLMProbeInfo_t;

XPLM_API XPLMProbeRef XPLMCreateProbe(XPLMProbeType inProbeType);
XPLM_API void XPLMDestroyProbe(XPLMProbeRef inProbe);
/* The result code is returned, and the details are written to outInfo. */
XPLM_API XPLMProbeResult XPLMProbeTerrainXYZ(XPLMProbeRef inProbe, float inX, float inY, float inZ, XPLMProbeInfo_t * outInfo);

#endif
