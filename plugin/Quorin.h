#pragma once
// The plug-in's application object: owns the camera, the stores, the airport database, the renderer and
// the overlay windows, creates the main window, and turns the simulator's lifecycle calls into the
// right order of creation, registration and release.
#include "framework/core/XpPluginBase.h"
#include "framework/core/env/XpEnvironment.h"
#include "plugin/update/UpdateCheck.h"
#include "plugin/windows/MainWindowApplication.h"

#include <XPLMProcessing.h>
#include <XPLMUtilities.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace yarlo {
class AirportDb;
}

namespace quorin {

class Camera;
class CinemaPresets;
class MainWindow;
class ModelsRenderer;
class OverlayWindow;
class Overlays;
class Presets;

class Quorin : public yarlo::XpPluginBase, public MainWindowApplication, public std::enable_shared_from_this<Quorin> {
public:
    // The plug-in's own commands and the simulator's view commands it watches, in registration order.
    static constexpr std::size_t kCommandCount = 33;

    explicit Quorin(std::shared_ptr<XpEnvironment> environment);
    ~Quorin() override;

    void onStart() override;
    void onEnable() override;
    void onAircraftLoaded() override;
    void onSceneryLoaded() override;
    void onDisable() override;
    void onStop() override;

    const std::shared_ptr<yarlo::AirportDb>& getAirportDb() const { return airportDb; }
    const std::shared_ptr<ModelsRenderer>& getModelsRenderer() const override { return modelsRenderer; }
    const std::shared_ptr<Camera>& getCamera() const { return camera; }

    std::shared_ptr<OverlayWindow> createOverlayWindow() override;
    void removeAllOverlayWindows() override;
    bool showsOverlayWindowsOf(const std::string& viewName) const override;
    std::shared_ptr<XpEnvironment> getEnvironment() const override { return environment; }
    void toggleWindowVisibility();
    void onCameraTakeOver();
    void onAirportDbFinishedLoading();

    // Where the update check of each enable asks: the build's own servers unless set otherwise.
    void setUpdateAddresses(utilities::UpdateAddresses addresses) { updateAddresses = std::move(addresses); }

    void registerFlightLoop();
    void unregisterFlightLoop();
    void registerCommandHandlers();
    void unregisterCommandHandlers();

    static int commandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon);
    static int snifferHandler(char character, XPLMKeyFlags flags, char virtualKey, void* refcon);

    // The one main window; set in onStart, released in onStop.
    static std::shared_ptr<MainWindow> mainWindow;

private:
    void handleCommand(std::size_t index, XPLMCommandPhase phase);
    void takeOverDefaultView();

    std::array<XPLMCommandRef, kCommandCount> commands{};
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinemaPresets;
    std::shared_ptr<yarlo::AirportDb> airportDb;
    std::vector<std::shared_ptr<OverlayWindow>> overlayWindows;
    std::shared_ptr<Overlays> overlays;
    std::shared_ptr<ModelsRenderer> modelsRenderer;
    utilities::UpdateAddresses updateAddresses = utilities::defaultUpdateAddresses();
    bool commandsRegistered = false;
    bool snifferRegistered = false;
};

// The per-frame flight loop: the main window's update, then the airport database's.
float onFlightLoop(float elapsedSinceLastCall, float elapsedSinceLastFlightLoop, int counter, void* refcon);

// The registered flight loop, null when there is none.
extern XPLMFlightLoopID flightLoopId;
// The UI engine's asset folder and ICU data file, set by onStart before the main window is made.
extern std::string tavloBundlePath;
extern std::string tavloIcuDtlPath;

}  // namespace quorin
