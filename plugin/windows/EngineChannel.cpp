/*
 * Passes the engine's platform messages to the quorin channel, and sends texts and replies back
 * through the engine binding. The binding is reached only through a weak reference, so once it is
 * gone each send or reply just fails and is logged. The constructor installs a handler that calls
 * process. process gives the channel a reply function, then answers by itself any request the
 * channel left unanswered.
 */
#include "plugin/windows/EngineChannel.h"

#include <iostream>
#include <string_view>

namespace quorin {

EngineChannel::EngineChannel(const std::shared_ptr<yarlo::TavloBinding>& binding, QuorinChannel& channel)
    : binding(binding), channel(channel) {
    // Without a valid binding no handler is made and handler stays empty.
    if (!binding || !binding->isValid())
        return;
    // The lambda captures the raw this pointer, so the handler is kept in a member that lives
    // exactly as long as this object.
    handler = std::make_shared<yarlo::TavloBinding::PlatformChannelHandler>(
        [this](const TavloPlatformMessage* message) { process(message); });
    binding->registerPlatformChannelHandler(handler);
}

void EngineChannel::process(const TavloPlatformMessage* message) {
    // A message without a channel name is dropped unanswered, even when it carries a reply handle.
    if (!message || !message->channel)
        return;
    // A null payload becomes an empty view whatever message_size says, so the channel never reads
    // through a null pointer.
    const std::string_view bytes(reinterpret_cast<const char*>(message->message),
                                 message->message ? message->message_size : 0);
    const TavloPlatformMessageResponseHandle* handle = message->response_handle;
    // The reply function sets this local flag, so the channel may call it only before
    // processMessage returns.
    bool answered = false;
    channel.processMessage(message->channel, bytes, [this, handle, &answered](const std::string& text) {
        answered = true;
        reply(text, handle);
    });
    // Every request on the channel that carries a reply handle gets an answer, so that none stays
    // pending in the UI application: one without a result, or dropped, gets a null result.
    if (handle && !answered && std::string_view(message->channel) == QuorinChannel::kChannelName)
        reply(QuorinChannel::kNoResult, handle);
}

void EngineChannel::send(const std::string& text) {
    TavloPlatformMessage message{};
    message.struct_size = sizeof(TavloPlatformMessage);
    message.channel = QuorinChannel::kChannelName;
    // The message points into text's own buffer; it is sent within this call, while text is still
    // alive.
    message.message = reinterpret_cast<const std::uint8_t*>(text.data());
    message.message_size = text.size();
    message.response_handle = nullptr;
    // The binding is locked anew on each send, so a destroyed or invalid binding makes sent false
    // and the text goes to standard error.
    const auto engine = binding.lock();
    const bool sent = engine && engine->isValid() &&
                      TavloEngineSendPlatformMessage(engine->getEngine(), &message) == kTavloSuccess;
    if (!sent)
        std::cerr << "error sending " << QuorinChannel::kChannelName << " message: " << text << std::endl;
}

void EngineChannel::reply(const std::string& text, const TavloPlatformMessageResponseHandle* handle) {
    const auto engine = binding.lock();
    const bool sent = engine && engine->isValid() &&
                      TavloEngineSendPlatformMessageResponse(engine->getEngine(), handle,
                                                             reinterpret_cast<const std::uint8_t*>(text.data()),
                                                             text.size()) == kTavloSuccess;
    if (!sent)
        std::cerr << "error replying " << QuorinChannel::kChannelName << " message: " << text << std::endl;
}

}  // namespace quorin
