/*
 * Declares calls to set or place the user's aircraft, count aircraft and read the file name and
 * path of a given aircraft model.
 */
#ifndef QUORIN_XPLM_PLANES_H
#define QUORIN_XPLM_PLANES_H
#include "XPLMDefs.h"

#define XPLM_USER_AIRCRAFT 0

XPLM_API void XPLMSetUsersAircraft(const char * inAircraftPath);
XPLM_API void XPLMPlaceUserAtAirport(const char * inAirportCode);
XPLM_API void XPLMCountAircraft(int * outTotalAircraft, int * outActiveAircraft, XPLMPluginID * outController);
XPLM_API void XPLMGetNthAircraftModel(int inIndex, char * outFileName, char * outPath);

#endif
