#pragma once
// The base of the plug-in's application object, driven by the exported entry points.
#include "framework/core/env/XpEnvironment.h"

#include <memory>

namespace yarlo {

class XpPluginBase {
public:
    explicit XpPluginBase(std::shared_ptr<XpEnvironment> environment) : environment(std::move(environment)) {}

    virtual void onStart() = 0;
    virtual void onEnable() = 0;
    virtual void onAircraftLoaded() {}
    virtual void onAirportLoaded() {}
    virtual void onSceneryLoaded() {}
    virtual void onVRModeChanged(bool /*entering*/) {}
    virtual void onDisable() = 0;
    virtual void onStop() = 0;

protected:
    ~XpPluginBase() = default;
    std::shared_ptr<XpEnvironment> environment;
};

}  // namespace yarlo
