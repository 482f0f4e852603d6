/*
 * Declares plug-in lookup by index, path or signature, info queries, enabling, disabling,
 * reloading and messaging. It also declares feature queries and feature enumeration through a
 * callback.
 */
#ifndef QUORIN_XPLM_PLUGIN_H
#define QUORIN_XPLM_PLUGIN_H
#include "XPLMDefs.h"

XPLM_API XPLMPluginID XPLMGetMyID(void);
XPLM_API int XPLMCountPlugins(void);
XPLM_API XPLMPluginID XPLMGetNthPlugin(int inIndex);
XPLM_API XPLMPluginID XPLMFindPluginByPath(const char * inPath);
XPLM_API XPLMPluginID XPLMFindPluginBySignature(const char * inSignature);
/* Fills four caller-supplied character buffers. */
XPLM_API void XPLMGetPluginInfo(XPLMPluginID inPlugin, char * outName, char * outFilePath,
                                char * outSignature, char * outDescription);
XPLM_API int XPLMIsPluginEnabled(XPLMPluginID inPluginID);
XPLM_API int XPLMEnablePlugin(XPLMPluginID inPluginID);
XPLM_API void XPLMDisablePlugin(XPLMPluginID inPluginID);
XPLM_API void XPLMReloadPlugins(void);
XPLM_API void XPLMSendMessageToPlugin(XPLMPluginID inPlugin, int inMessage, void * inParam);

/* Message numbers, running consecutively from 101 to 114. */
#define XPLM_MSG_PLANE_CRASHED 101
#define XPLM_MSG_PLANE_LOADED 102
#define XPLM_MSG_AIRPORT_LOADED 103
#define XPLM_MSG_SCENERY_LOADED 104
#define XPLM_MSG_AIRPLANE_COUNT_CHANGED 105
#define XPLM_MSG_PLANE_UNLOADED 106
#define XPLM_MSG_WILL_WRITE_PREFS 107
#define XPLM_MSG_LIVERY_LOADED 108
#define XPLM_MSG_ENTERED_VR 109
#define XPLM_MSG_EXITING_VR 110
#define XPLM_MSG_RELEASE_PLANES 111
#define XPLM_MSG_FMOD_BANK_LOADED 112
#define XPLM_MSG_FMOD_BANK_UNLOADING 113
#define XPLM_MSG_DATAREFS_ADDED 114

/* Called with each feature name and the ref passed to XPLMEnumerateFeatures. */
typedef void (* XPLMFeatureEnumerator_f)(const char * inFeature, void * inRef);
XPLM_API int XPLMHasFeature(const char * inFeature);
XPLM_API int XPLMIsFeatureEnabled(const char * inFeature);
XPLM_API void XPLMEnableFeature(const char * inFeature, int inEnable);
XPLM_API void XPLMEnumerateFeatures(XPLMFeatureEnumerator_f inEnumerator, void * inRef);

#endif
