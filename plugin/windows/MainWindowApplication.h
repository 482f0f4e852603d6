#pragma once
// What the main window uses of the application object: the models renderer, the overlay windows and
// the run-time paths. The application object implements it.
#include "framework/core/env/XpEnvironment.h"

#include <memory>
#include <string>

namespace quorin {

class ModelsRenderer;
class OverlayWindow;

class MainWindowApplication {
public:
    virtual ~MainWindowApplication() = default;

    // May be empty (before the start and after the stop).
    virtual const std::shared_ptr<ModelsRenderer>& getModelsRenderer() const = 0;
    // A new overlay window, shown and kept in the application's list.
    virtual std::shared_ptr<OverlayWindow> createOverlayWindow() = 0;
    // Hides every overlay window and lets go of them.
    virtual void removeAllOverlayWindows() = 0;
    // Overlay windows are open, and all of them are the view's.
    virtual bool showsOverlayWindowsOf(const std::string& viewName) const = 0;
    virtual std::shared_ptr<XpEnvironment> getEnvironment() const = 0;
};

}  // namespace quorin
