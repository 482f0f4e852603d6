/*
 * Declares data-reference lookup, type queries, and typed getters and setters for int, float,
 * double, arrays and raw bytes. It also declares calls to share or unshare named data with a
 * change-notification callback.
 */
#ifndef QUORIN_XPLM_DATAACCESS_H
#define QUORIN_XPLM_DATAACCESS_H
#include "XPLMDefs.h"

/* Each data type is a distinct bit, so several can be combined with bitwise or into one
   XPLMDataTypeID. */
enum {
    xplmType_Unknown = 0,
    xplmType_Int = 1,
    xplmType_Float = 2,
    xplmType_Double = 4,
    xplmType_FloatArray = 8,
    xplmType_IntArray = 16,
    xplmType_Data = 32
};
typedef int XPLMDataTypeID;

XPLM_API XPLMDataRef XPLMFindDataRef(const char * inDataRefName);
XPLM_API int XPLMCanWriteDataRef(XPLMDataRef inDataRef);
XPLM_API int XPLMIsDataRefGood(XPLMDataRef inDataRef);
XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef inDataRef);

XPLM_API int XPLMGetDatai(XPLMDataRef inDataRef);
XPLM_API void XPLMSetDatai(XPLMDataRef inDataRef, int inValue);
XPLM_API float XPLMGetDataf(XPLMDataRef inDataRef);
XPLM_API void XPLMSetDataf(XPLMDataRef inDataRef, float inValue);
XPLM_API double XPLMGetDatad(XPLMDataRef inDataRef);
XPLM_API void XPLMSetDatad(XPLMDataRef inDataRef, double inValue);
/* Each array call takes a caller buffer, a starting offset and an element count or maximum; the
   getters return an int. */
XPLM_API int XPLMGetDatavi(XPLMDataRef inDataRef, int * outValues, int inOffset, int inMax);
XPLM_API void XPLMSetDatavi(XPLMDataRef inDataRef, int * inValues, int inoffset, int inCount);
XPLM_API int XPLMGetDatavf(XPLMDataRef inDataRef, float * outValues, int inOffset, int inMax);
XPLM_API void XPLMSetDatavf(XPLMDataRef inDataRef, float * inValues, int inoffset, int inCount);
/* Raw-byte access counts offsets and lengths in bytes. */
XPLM_API int XPLMGetDatab(XPLMDataRef inDataRef, void * outValue, int inOffset, int inMaxBytes);
XPLM_API void XPLMSetDatab(XPLMDataRef inDataRef, void * inValue, int inOffset, int inLength);

/* The callback receives only the refcon that was passed when sharing. */
typedef void (* XPLMDataChanged_f)(void * inRefcon);
XPLM_API int XPLMShareData(const char * inDataName, XPLMDataTypeID inDataType,
                           XPLMDataChanged_f inNotificationFunc, void * inNotificationRefcon);
XPLM_API int XPLMUnshareData(const char * inDataName, XPLMDataTypeID inDataType,
                             XPLMDataChanged_f inNotificationFunc, void * inNotificationRefcon);

#endif
