/*
 * Declares path and directory utilities, version and language queries, debug output, an error
 * callback, symbol lookup and speech. It also declares command lookup, creation, triggering, and
 * handler registration by phase.
 */
#ifndef QUORIN_XPLM_UTILITIES_H
#define QUORIN_XPLM_UTILITIES_H
#include "XPLMDefs.h"

typedef void * XPLMCommandRef;

/* The phases passed to XPLMCommandCallback_f. */
enum {
    xplm_CommandBegin = 0,
    xplm_CommandContinue = 1,
    xplm_CommandEnd = 2
};
typedef int XPLMCommandPhase;

/* Receives the command, its phase and the refcon given at registration, and returns an int. */
typedef int (* XPLMCommandCallback_f)(XPLMCommandRef inCommand, XPLMCommandPhase inPhase, void * inRefcon);

enum {
    xplm_Host_Unknown = 0,
    xplm_Host_XPlane = 1
};
typedef int XPLMHostApplicationID;

enum {
    xplm_Language_Unknown = 0,
    xplm_Language_English = 1
};
typedef int XPLMLanguageCode;

typedef void (* XPLMErrorCallback_f)(const char * inMessage);

XPLM_API void XPLMGetSystemPath(char * outSystemPath);
XPLM_API void XPLMGetPrefsPath(char * outPrefsPath);
XPLM_API const char * XPLMGetDirectorySeparator(void);
XPLM_API char * XPLMExtractFileAndPath(char * inFullPath);
/* File names are written into one caller buffer of inFileNameBufSize bytes, with up to
   inIndexCount entries in outIndices. Total and returned counts come back through the last two
   pointers. */
XPLM_API int XPLMGetDirectoryContents(const char * inDirectoryPath, int inFirstReturn, char * outFileNames,
                                      int inFileNameBufSize, char ** outIndices, int inIndexCount,
                                      int * outTotalFiles, int * outReturnedFiles);
/* Every result comes back through the three out-pointers. */
XPLM_API void XPLMGetVersions(int * outXPlaneVersion, int * outXPLMVersion, XPLMHostApplicationID * outHostID);
XPLM_API XPLMLanguageCode XPLMGetLanguage(void);
XPLM_API void XPLMDebugString(const char * inString);
XPLM_API void XPLMSetErrorCallback(XPLMErrorCallback_f inCallback);
XPLM_API void * XPLMFindSymbol(const char * inString);
XPLM_API void XPLMSpeakString(const char * inString);

XPLM_API XPLMCommandRef XPLMFindCommand(const char * inName);
XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand);
XPLM_API XPLMCommandRef XPLMCreateCommand(const char * inName, const char * inDescription);
/* inBefore is passed as an int flag, and unregistering takes the same four arguments. */
XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                         int inBefore, void * inRefcon);
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                           int inBefore, void * inRefcon);

#endif
