#include "PluginModule.h"

#include <simctl/sim.h>

#include <dlfcn.h>

#include <stdexcept>

namespace simhost {
namespace {

template <typename F>
F entryPoint(void* handle, const char* name) {
    auto function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function)
        throw std::runtime_error(std::string("The plug-in has no entry point ") + name);
    return function;
}

}  // namespace

PluginModule::PluginModule(const std::filesystem::path& binary) : binary_(binary) {
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // partway through a run.
    handle_ = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(std::string("Cannot load the plug-in: ") + dlerror());
    try {
        start_ = entryPoint<StartFn>(handle_, "XPluginStart");
        enable_ = entryPoint<EnableFn>(handle_, "XPluginEnable");
        receive_ = entryPoint<ReceiveFn>(handle_, "XPluginReceiveMessage");
        disable_ = entryPoint<VoidFn>(handle_, "XPluginDisable");
        stop_ = entryPoint<VoidFn>(handle_, "XPluginStop");
    } catch (...) {
        dlclose(handle_);
        throw;
    }
    // Registered with only the binary path; start fills in the name, signature and description
    // afterwards.
    id_ = simctl::addPlugin({"", binary.string(), "", ""});
}

PluginModule::~PluginModule() {
    if (handle_)
        dlclose(handle_);
}

void PluginModule::makeCurrent() const { simctl::setCurrentPlugin(id_); }

bool PluginModule::start() {
    makeCurrent();
    // XPluginStart fills these zeroed 256-byte buffers; the plug-in reports success by returning
    // 1.
    char name[256] = {}, signature[256] = {}, description[256] = {};
    const bool started = start_(name, signature, description) == 1;
    name_ = name;
    signature_ = signature;
    description_ = description;
    simctl::setPluginInfo(id_, {name_, binary_.string(), signature_, description_});
    return started;
}

bool PluginModule::enable() {
    makeCurrent();
    return enable_() == 1;
}

void PluginModule::receiveMessage(int message, void* param) {
    makeCurrent();
    receive_(0, message, param);
}

void PluginModule::disable() {
    makeCurrent();
    disable_();
}

void PluginModule::stop() {
    makeCurrent();
    stop_();
}

}  // namespace simhost
