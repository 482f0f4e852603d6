#pragma once
// One plug-in binary loaded the way the simulator loads it: dlopen, its five entry points, dlclose.
#include <XPLMDefs.h>

#include <filesystem>
#include <string>

namespace simhost {

class PluginModule {
public:
    // Loads the binary and registers it with the stand-in simulator; raises when it cannot be loaded or
    // lacks an entry point.
    explicit PluginModule(const std::filesystem::path& binary);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool start();
    bool enable();
    void receiveMessage(int message, void* param);
    void disable();
    void stop();

    XPLMPluginID id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& signature() const { return signature_; }

private:
    using StartFn = int (*)(char*, char*, char*);
    using EnableFn = int (*)();
    using ReceiveFn = void (*)(XPLMPluginID, int, void*);
    using VoidFn = void (*)();

    void makeCurrent() const;

    std::filesystem::path binary_;
    void* handle_ = nullptr;
    XPLMPluginID id_ = XPLM_NO_PLUGIN_ID;
    StartFn start_ = nullptr;
    EnableFn enable_ = nullptr;
    ReceiveFn receive_ = nullptr;
    VoidFn disable_ = nullptr;
    VoidFn stop_ = nullptr;
    std::string name_, signature_, description_;
};

}  // namespace simhost
