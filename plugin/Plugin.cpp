// The simulator's five entry points: the only code it calls by name.
#include "framework/core/crash/CrashHandler.h"
#include "framework/core/env/XpEnvironment.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/services/XpSystemService.h"
#include "plugin/Quorin.h"
#include "plugin/render/GlLoader.h"
#include "plugin/Version.h"

#include <XPLMDefs.h>
#include <XPLMPlugin.h>
#include <XPLMUtilities.h>

#include <cstring>
#include <memory>
#include <stdexcept>

// Shared by the five entry points; StartProgress::undo and XPluginStop reset them, so a later
// start begins with nothing set.
std::shared_ptr<XpEnvironment> env;
std::shared_ptr<quorin::Quorin> app;

namespace {

using yarlo::logger::LogService;
constexpr const char* kTag = "plugin";

// No length is checked, so the text must fit the caller's buffer; the copy includes the
// terminating zero, and a null buffer is skipped.
void copyText(char* buffer, const char* text) {
    if (buffer)
        std::memcpy(buffer, text, std::strlen(text) + 1);
}

// Runs one entry point's work: anything it throws is logged with the entry point's name and stays here.
template <typename Body>
bool contained(LogService::Level level, const char* entryPoint, Body&& body) {
    // Returns true whenever body ends without throwing, including an early return. Callers that
    // need to know whether all the work finished keep their own flag.
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        LogService::getInstance().log(level, kTag, "Exception caught on {}: {}", entryPoint, e.what());
    } catch (...) {
        LogService::getInstance().log(level, kTag, "Exception caught on {}: {}", entryPoint, "unknown exception");
    }
    return false;
}

// What a start set up before it was refused, undone in reverse order so the simulator can unload us.
struct StartProgress {
    bool logger = false;
    bool crashHandler = false;
    bool menuService = false;

    // Each flag is set only after its step succeeded, so only what was set up is torn down. The
    // app stops first, while the logger still records what onStop throws.
    void undo() {
        if (app) {
            contained(LogService::error, "XPluginStart while undoing it", [] { app->onStop(); });
            app.reset();
        }
        quorin::Quorin::mainWindow.reset();
        if (menuService)
            yarlo::XpSystemService::getInstance().teardown();
        if (crashHandler)
            yarlo::crash_handler::unregister_crash_handler();
        if (logger)
            yarlo::logger::teardown();
        env.reset();
    }
};

}  // namespace

PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription) {
    StartProgress progress;
    // contained also reports success for the early return after a failed GL load, so the outcome
    // is taken from this flag instead.
    bool started = false;
    contained(LogService::critical, "XPluginStart", [&] {
        env = std::make_shared<XpEnvironment>();
        yarlo::logger::setPersistentLog(true);
        yarlo::logger::init(env->getPluginRootPath() / "logs", LogService::trace);
        progress.logger = true;
        LogService::getInstance().log(LogService::info, kTag, "Quorin {}", quorin::version::string);
        copyText(outName, "Quorin");
        copyText(outSignature, "tolvane.plugin.quorin");
        copyText(outDescription, "Tolvane's Quorin Plugin");

        yarlo::crash_handler::register_crash_handler(env->getPluginRootPath() / "dumps", [] {
            LogService::getInstance().log(LogService::critical, kTag, "Crash detected, cleaning up...");
            yarlo::logger::teardown();
        });
        progress.crashHandler = true;
        XPLMEnableFeature("XPLM_USE_NATIVE_PATHS", 1);

        // Returns without throwing, so started stays false and undo releases the logger and the
        // crash handler.
        if (!quorin::render::loadGlFunctions()) {
            LogService::getInstance().log(LogService::critical, kTag, "Failed to initialize GLAD");
            return;
        }

        env->getXPlanePrefsPath();   // resolves the simulator root too, before the airport loader reads it
        yarlo::XpSystemService::getInstance().init();
        progress.menuService = true;
        app = std::make_shared<quorin::Quorin>(env);
        if (!app) {
            LogService::getInstance().log(LogService::critical, kTag, "Unable to instantiate Quorin!");
            throw std::runtime_error("Unable to instantiate Quorin!");
        }
        app->onStart();
        started = true;
    });
    if (!started)
        progress.undo();
    return started ? 1 : 0;
}

PLUGIN_API int XPluginEnable() {
    // Set only once the service has been told, so a failed onEnable takes back just what was
    // registered.
    bool menuAdded = false;
    const bool enabled = contained(LogService::critical, "XPluginEnable", [&] {
        if (app) {
            yarlo::XpSystemService::getInstance().onPluginEnabled("Quorin");
            menuAdded = true;
            app->onEnable();
        }
    });
    // The undo runs inside contained too, so a second exception cannot escape to the simulator.
    if (!enabled) {
        // A refused enable takes back what it registered.
        contained(LogService::error, "XPluginEnable while undoing it", [] {
            if (app)
                app->onDisable();
        });
        if (menuAdded)
            yarlo::XpSystemService::getInstance().onPluginDisabled();
        return 0;
    }
    LogService::getInstance().log(LogService::info, kTag, "Quorin plugin enabled");
    return 1;
}

// Messages are dropped until a start has succeeded, because app is set only then.
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int message, void* param) {
    if (!app)
        return;
    contained(LogService::error, "XPluginReceiveMessage", [&] {
        switch (message) {
        case XPLM_MSG_PLANE_LOADED:
            if (param == nullptr)   // the user's own aircraft
                app->onAircraftLoaded();
            break;
        case XPLM_MSG_AIRPORT_LOADED: app->onAirportLoaded(); break;
        case XPLM_MSG_SCENERY_LOADED: app->onSceneryLoaded(); break;
        case XPLM_MSG_ENTERED_VR: app->onVRModeChanged(true); break;
        case XPLM_MSG_EXITING_VR: app->onVRModeChanged(false); break;
        default: break;
        }
    });
}

// Any exception is logged as critical, and the simulator still sees a normal return.
PLUGIN_API void XPluginDisable() {
    contained(LogService::critical, "XPluginDisable", [] {
        LogService::getInstance().log(LogService::info, kTag, "Disabling plugin...");
        if (app) {
            app->onDisable();
            yarlo::XpSystemService::getInstance().onPluginDisabled();
        }
        LogService::getInstance().log(LogService::info, kTag, "Disabled");
    });
}

PLUGIN_API void XPluginStop() {
    contained(LogService::error, "XPluginStop", [] {
        LogService::getInstance().log(LogService::info, kTag, "Stopping plugin...");
        if (app) {
            // Follows the order of undo: the app is stopped and released before the system service
            // is torn down.
            app->onStop();
            app.reset();
            yarlo::XpSystemService::getInstance().teardown();
        }
        LogService::getInstance().log(LogService::info, kTag, "Stopped");
    });
    // This step runs outside contained, because contained logs through the logger that is closed
    // here. The crash handler is removed only after the logger has been torn down.
    try {
        yarlo::logger::teardown();
        yarlo::crash_handler::unregister_crash_handler();
        env.reset();
    } catch (const std::exception& e) {
        // The log is closed: the simulator's own log gets it.
        XPLMDebugString((std::string("Quorin caught an exception on XPluginStop: ") + e.what()).c_str());
    } catch (...) {
        XPLMDebugString("Quorin caught an exception on XPluginStop: unknown exception");
    }
}
