/*
 * Declares drawing-state setup, texture binding and numbering, conversion between world latitude,
 * longitude and altitude and local coordinates, a translucent box and text drawing with a font id.
 */
#ifndef QUORIN_XPLM_GRAPHICS_H
#define QUORIN_XPLM_GRAPHICS_H
#include "XPLMDefs.h"

enum {
    xplm_Tex_GeneralInterface = 0
};
typedef int XPLMTextureID;

enum {
    xplmFont_Basic = 0,
    xplmFont_Proportional = 18
};
typedef int XPLMFontID;

XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting, int inEnableAlphaTesting,
                                   int inEnableAlphaBlending, int inEnableDepthTesting, int inEnableDepthWriting);
XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit);
XPLM_API void XPLMGenerateTextureNumbers(int * outTextureIDs, int inCount);
/* Results come back through the three out-pointers; XPLMLocalToWorld does the reverse conversion. */
XPLM_API void XPLMWorldToLocal(double inLatitude, double inLongitude, double inAltitude,
                               double * outX, double * outY, double * outZ);
XPLM_API void XPLMLocalToWorld(double inX, double inY, double inZ,
                               double * outLatitude, double * outLongitude, double * outAltitude);
XPLM_API void XPLMDrawTranslucentDarkBox(int inLeft, int inTop, int inRight, int inBottom);
/* The colour is passed as a pointer to floats, and the wrap width as a pointer. */
XPLM_API void XPLMDrawString(float * inColorRGB, int inXOffset, int inYOffset, char * inChar,
                             int * inWordWrapWidth, XPLMFontID inFontID);

#endif
