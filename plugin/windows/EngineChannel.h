#pragma once
// The "quorin" channel carried by the UI engine: the platform messages that the engine binding
// delivers are handed to the channel with a way to answer them, and texts are sent to the UI
// application through the engine. A request on the channel with a reply handle is always answered
// once: with the channel's reply, or else with a null result. A send or reply that the engine refuses
// is reported on standard error and dropped.
//
// Main thread only.
#include "framework/ui/TavloBinding.h"
#include "plugin/windows/QuorinChannel.h"

#include <memory>
#include <string>

namespace quorin {

class EngineChannel {
public:
    // Registers with the binding when it is valid; without a valid binding no message ever arrives.
    EngineChannel(const std::shared_ptr<yarlo::TavloBinding>& binding, QuorinChannel& channel);
    // The binding holds the handler weakly: from here on it is not called any more.
    ~EngineChannel() = default;
    EngineChannel(const EngineChannel&) = delete;
    EngineChannel& operator=(const EngineChannel&) = delete;

    void process(const TavloPlatformMessage* message);
    void send(const std::string& text);
    void reply(const std::string& text, const TavloPlatformMessageResponseHandle* handle);

private:
    // The window that shows the engine owns the binding.
    std::weak_ptr<yarlo::TavloBinding> binding;
    QuorinChannel& channel;
    std::shared_ptr<yarlo::TavloBinding::PlatformChannelHandler> handler;
};

}  // namespace quorin
