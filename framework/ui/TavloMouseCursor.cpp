/*
 * Handles the engine's mouse-cursor channel for the plug-in. Each message is decoded with the
 * standard method codec. Only an activate-system-cursor call whose argument map holds a text kind
 * changes currentKind_. The window later reads that kind to choose between the simulator's default
 * cursor and a custom one.
 */
#include "framework/ui/TavloMouseCursor.h"

#include "framework/core/logger/LogService.h"

#include <tavlo/standard_method_codec.h>

#include <cstring>
#include <iostream>

namespace yarlo {

using logger::LogService;

void TavloMouseCursor::onPlatformMessage(const TavloPlatformMessage* message) {
    // A message on another channel returns quietly, so the same message can be offered to every
    // channel handler.
    if (!message || !message->channel || std::strcmp(message->channel, kChannelName) != 0)
        return;
    const auto call = tavlo::StandardMethodCodec::decodeMethodCall(message->message, message->message_size);
    if (!call) {
        LogService::getInstance().log(LogService::error, "tavlo_mouse_cursor", "undecodable message of {} bytes dropped",
                                      message->message_size);
        return;
    }
    // Other methods on this channel are ignored without logging. Only undecodable or malformed
    // calls are reported.
    if (call->method != kActivateSystemCursorMethod)
        return;
    const auto* arguments = call->arguments.getIf<tavlo::EncodableMap>();
    if (!arguments) {
        LogService::getInstance().log(LogService::error, "tavlo_mouse_cursor", "{} without an argument map dropped",
                                      call->method);
        return;
    }
    const auto kind = arguments->find(tavlo::EncodableValue(tavlo::mousecursor::kKindKey));
    if (kind == arguments->end()) {
        std::cerr << "Argument error: Missing argument while trying to parse " << kChannelName << " event" << std::endl;
        return;
    }
    const auto* text = kind->second.getIf<std::string>();
    if (!text) {
        LogService::getInstance().log(LogService::error, "tavlo_mouse_cursor", "{} with a kind that is not text dropped",
                                      call->method);
        return;
    }
    // Any text is stored as it is, with no check against known kinds.
    currentKind_ = *text;
}

}  // namespace yarlo
