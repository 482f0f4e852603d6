#ifndef TAVLO_EMBEDDER_H_
#define TAVLO_EMBEDDER_H_
/* The UI engine's embedding interface: plain C functions and records. Every record starts with its own
   size in bytes, which the engine checks against the size it was built with. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#if defined(_WIN32)
#define TAVLO_EXPORT __declspec(dllexport)
#else
#define TAVLO_EXPORT __attribute__((visibility("default")))
#endif

/* The interface version that TavloEngineInitialize expects. */
#define TAVLO_ENGINE_VERSION 1

typedef enum {
    kTavloSuccess = 0,
    kTavloInvalidLibraryVersion = 1,
    kTavloInvalidArguments = 2,
    kTavloInternalInconsistency = 3,
} TavloEngineResult;

typedef struct _TavloEngine* TavloEngine;
typedef struct _TavloTaskRunner* TavloTaskRunner;
typedef struct _TavloPlatformMessageResponseHandle TavloPlatformMessageResponseHandle;

/* Software rendering: the engine hands each finished frame to the present callback from its raster
   thread. Pixels are 4 bytes each (blue, green, red, alpha), rows top first, `row_bytes` apart. */
typedef bool (*TavloSoftwareSurfacePresentCallback)(void* user_data, const void* allocation, size_t row_bytes,
                                                    size_t height);

typedef struct {
    size_t struct_size; /* sizeof(TavloSoftwareRendererConfig) */
    TavloSoftwareSurfacePresentCallback surface_present_callback;
} TavloSoftwareRendererConfig;

typedef enum {
    kTavloRendererSoftware = 1,
} TavloRendererType;

typedef struct {
    TavloRendererType type;
    TavloSoftwareRendererConfig software;
} TavloRendererConfig;

/* One unit of work that the engine asks the embedder to run on a task runner's thread. */
typedef struct {
    TavloTaskRunner runner;
    uint64_t task;
} TavloTask;

typedef void (*TavloTaskRunnerPostTaskCallback)(TavloTask task, uint64_t target_time_nanos, void* user_data);
typedef bool (*TavloRunsTaskOnCurrentThreadCallback)(void* user_data);

typedef struct {
    size_t struct_size; /* sizeof(TavloTaskRunnerDescription) */
    void* user_data;
    TavloRunsTaskOnCurrentThreadCallback runs_task_on_current_thread_callback;
    TavloTaskRunnerPostTaskCallback post_task_callback;
    size_t identifier;
} TavloTaskRunnerDescription;

typedef struct {
    size_t struct_size; /* sizeof(TavloCustomTaskRunners) */
    const TavloTaskRunnerDescription* platform_task_runner;
    const TavloTaskRunnerDescription* render_task_runner;
} TavloCustomTaskRunners;

/* A message on a named channel. Messages that the engine delivers carry a response handle when the
   sender waits for an answer; messages that the embedder sends carry none. */
typedef struct {
    size_t struct_size; /* sizeof(TavloPlatformMessage) */
    const char* channel;
    const uint8_t* message;
    size_t message_size;
    const TavloPlatformMessageResponseHandle* response_handle;
} TavloPlatformMessage;

typedef void (*TavloPlatformMessageCallback)(const TavloPlatformMessage* message, void* user_data);

typedef struct {
    size_t struct_size; /* sizeof(TavloProjectArgs) */
    const char* assets_path;
    const char* icu_data_path;
    int command_line_argc;
    const char* const* command_line_argv;
    TavloPlatformMessageCallback platform_message_callback;
    const uint8_t* snapshot_data;
    size_t snapshot_data_size;
    const uint8_t* snapshot_instructions;
    size_t snapshot_instructions_size;
    const TavloCustomTaskRunners* custom_task_runners;
    /* Settings this interface reserves for other embedders; zero here. */
    void* reserved[22];
} TavloProjectArgs;

typedef struct {
    size_t struct_size; /* sizeof(TavloWindowMetricsEvent) */
    size_t width;       /* physical pixels */
    size_t height;
    double pixel_ratio;
    size_t left;
    size_t top;
} TavloWindowMetricsEvent;

typedef enum {
    kTavloPointerCancel = 0,
    kTavloPointerUp = 1,
    kTavloPointerDown = 2,
    kTavloPointerMove = 3,
    kTavloPointerAdd = 4,
    kTavloPointerRemove = 5,
    kTavloPointerHover = 6,
} TavloPointerPhase;

typedef enum {
    kTavloPointerSignalKindNone = 0,
    kTavloPointerSignalKindScroll = 1,
} TavloPointerSignalKind;

typedef enum {
    kTavloPointerDeviceKindMouse = 1,
    kTavloPointerDeviceKindTouch = 2,
} TavloPointerDeviceKind;

typedef enum {
    kTavloPointerButtonMousePrimary = 1 << 0,
    kTavloPointerButtonMouseSecondary = 1 << 1,
} TavloPointerMouseButtons;

typedef struct {
    size_t struct_size; /* sizeof(TavloPointerEvent) */
    TavloPointerPhase phase;
    size_t timestamp; /* microseconds */
    double x;         /* physical pixels from the top left of the surface */
    double y;
    int32_t device;
    TavloPointerSignalKind signal_kind;
    double scroll_delta_x;
    double scroll_delta_y;
    TavloPointerDeviceKind device_kind;
    int64_t buttons; /* TavloPointerMouseButtons */
} TavloPointerEvent;

TAVLO_EXPORT TavloEngineResult TavloEngineInitialize(size_t version, const TavloRendererConfig* config,
                                                     const TavloProjectArgs* args, void* user_data,
                                                     TavloEngine* engine_out);
TAVLO_EXPORT TavloEngineResult TavloEngineRunInitialized(TavloEngine engine);
/* Stops the engine's threads and releases it; no callback is made once it has returned. */
TAVLO_EXPORT TavloEngineResult TavloEngineShutdown(TavloEngine engine);
/* The engine's clock, in nanoseconds; task target times are on this clock. */
TAVLO_EXPORT uint64_t TavloEngineGetCurrentTime(void);
TAVLO_EXPORT TavloEngineResult TavloEngineRunTask(TavloEngine engine, const TavloTask* task);
TAVLO_EXPORT TavloEngineResult TavloEngineSendWindowMetricsEvent(TavloEngine engine,
                                                                 const TavloWindowMetricsEvent* event);
TAVLO_EXPORT TavloEngineResult TavloEngineSendPointerEvent(TavloEngine engine, const TavloPointerEvent* events,
                                                           size_t events_count);
TAVLO_EXPORT TavloEngineResult TavloEngineSendPlatformMessage(TavloEngine engine,
                                                              const TavloPlatformMessage* message);
/* Answers a delivered message; each response handle is answered at most once. */
TAVLO_EXPORT TavloEngineResult TavloEngineSendPlatformMessageResponse(
    TavloEngine engine, const TavloPlatformMessageResponseHandle* handle, const uint8_t* data, size_t data_length);

#if defined(__cplusplus)
}  /* extern "C" */

static_assert(sizeof(TavloSoftwareRendererConfig) == 16);
static_assert(sizeof(TavloProjectArgs) == 264);
static_assert(sizeof(TavloCustomTaskRunners) == 24);
static_assert(sizeof(TavloTaskRunnerDescription) == 40);
static_assert(sizeof(TavloWindowMetricsEvent) == 48);
static_assert(sizeof(TavloPointerEvent) == 80);
#endif

#endif /* TAVLO_EMBEDDER_H_ */
