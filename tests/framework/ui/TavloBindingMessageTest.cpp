// Platform messages between the UI application on the stand-in engine and the binding's handlers.
#include "TavloTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quorin::test::bytes;
using quorin::test::TavloBindingTest;
using Handler = yarlo::TavloBinding::PlatformChannelHandler;

std::string payload(const TavloPlatformMessage* message) {
    // The payload is not terminated, so exactly message_size bytes are copied.
    return std::string(reinterpret_cast<const char*>(message->message), message->message_size);
}

// A handler of "quorin" that answers every message with {"result": <its text>}.
std::shared_ptr<Handler> echoHandler(TavloEngine engine) {
    // The engine handle is captured by value. Messages on other channels are ignored, and the
    // reply wraps the raw payload and goes back through the message's response handle.
    return std::make_shared<Handler>([engine](const TavloPlatformMessage* message) {
        if (std::strcmp(message->channel, "quorin") != 0)
            return;
        const std::string reply = R"({"result":)" + payload(message) + "}";
        EXPECT_EQ(TavloEngineSendPlatformMessageResponse(engine, message->response_handle,
                                                         reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()),
                  kTavloSuccess);
    });
}

TEST_F(TavloBindingTest, MessagesOnQuorinAreAnsweredThroughTheirResponseHandle) {
    auto handler = echoHandler(engine());
    binding->registerPlatformChannelHandler(handler);
    const auto first = tavloctl::sendJson(engine(), R"({"messageType":"getOverlaysShared"})");
    const auto second = tavloctl::sendJson(engine(), R"({"messageType":"getClipboardValue"})");
    // The futures stay pending until deliver() runs the queued tasks, because handlers run only in
    // those tasks.
    EXPECT_NE(first.wait_for(0s), std::future_status::ready);  // not before the main thread ran the tasks
    deliver();
    ASSERT_EQ(first.wait_for(0s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(tavloctl::text(*first.get()), R"({"result":{"messageType":"getOverlaysShared"}})");
    EXPECT_EQ(tavloctl::text(*second.get()), R"({"result":{"messageType":"getClipboardValue"}})");
}

TEST_F(TavloBindingTest, MessagesFromThePlugInReachTheApplication) {
    const std::string text = R"({"messageType":"menuStructure","payload":{"Interior":["Captain"]}})";
    const TavloPlatformMessage message{sizeof(TavloPlatformMessage), "quorin",
                                       reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr};
    // The binding returns the engine's own result for the message.
    EXPECT_EQ(binding->sendPlatformMessage(&message, true), kTavloSuccess);
    EXPECT_EQ(tavloctl::receivedJson(engine()), std::vector<std::string>{text});

    // A record the engine refuses comes back as its result.
    TavloPlatformMessage wrongSize = message;
    // A struct_size of 8 does not match the record, so the engine refuses it, and the binding
    // passes kTavloInvalidArguments back unchanged.
    wrongSize.struct_size = 8;
    EXPECT_EQ(binding->sendPlatformMessage(&wrongSize, false), kTavloInvalidArguments);
}

// The subscriber of platformMessageReceived is called before the registered handlers, and the
// handlers are called in the order they were registered. Registering c twice makes two entries,
// and every handler sees every channel, so filtering is each handler's own job.
TEST_F(TavloBindingTest, EveryHandlerSeesEveryMessageInOrderAndReleasedOnesAreDropped) {
    std::vector<std::string> calls;
    auto recorder = [&](std::string name) {
        return std::make_shared<Handler>([&calls, name](const TavloPlatformMessage* m) {
            calls.push_back(name + ":" + m->channel);
        });
    };
    auto a = recorder("a");
    auto b = recorder("b");
    auto c = recorder("c");
    binding->registerPlatformChannelHandler(a);
    binding->registerPlatformChannelHandler(b);
    binding->registerPlatformChannelHandler(c);
    binding->registerPlatformChannelHandler(c);  // twice: called twice
    binding->platformMessageReceived.connect([&](const TavloPlatformMessage* m) { calls.push_back(std::string("subscriber:") + m->channel); });

    tavloctl::send(engine(), "other", bytes("x"));
    deliver();
    EXPECT_EQ(calls, (std::vector<std::string>{"subscriber:other", "a:other", "b:other", "c:other", "c:other"}));

    calls.clear();
    // After b's last shared_ptr is released, the binding no longer calls it, so registering a
    // handler does not keep it alive.
    b.reset();
    // sendJson sends on the "quorin" channel, as the recorded names below show.
    tavloctl::sendJson(engine(), "{}");
    deliver();
    EXPECT_EQ(calls, (std::vector<std::string>{"subscriber:quorin", "a:quorin", "c:quorin", "c:quorin"}));
}

// Every subscriber and handler call is guarded on its own, so a throw from one does not stop the
// next.
TEST_F(TavloBindingTest, AHandlerThatThrowsStopsNoneOfTheOthers) {
    std::vector<std::string> calls;
    binding->platformMessageReceived.connect([&](const TavloPlatformMessage*) { throw std::runtime_error("subscriber"); });
    binding->platformMessageReceived.connect([&](const TavloPlatformMessage*) { calls.push_back("subscriber"); });
    binding->textInputActivated.connect([&] {
        calls.push_back("activated");
        throw std::logic_error("window");
    });
    auto throwing = std::make_shared<Handler>([&](const TavloPlatformMessage*) { throw std::runtime_error("handler"); });
    // Calling an empty std::function throws std::bad_function_call.
    auto empty = std::make_shared<Handler>();  // an empty function object throws when called
    auto later = std::make_shared<Handler>([&](const TavloPlatformMessage* m) { calls.push_back(std::string("later:") + m->channel); });
    binding->registerPlatformChannelHandler(throwing);
    binding->registerPlatformChannelHandler(empty);
    binding->registerPlatformChannelHandler(later);

    // Focusing a text field raises textInputActivated first and then two messages on
    // tavlo/textinput. The throwing subscriber and the throwing handlers run in both, yet the
    // others still do.
    tavloctl::focusTextField(engine(), {});
    deliver();
    EXPECT_EQ(calls, (std::vector<std::string>{"activated", "subscriber", "later:tavlo/textinput", "subscriber",
                                               "later:tavlo/textinput"}));
    // The text field was attached although the activation callback threw.
    binding->sendCharEvent('x');
    tavloctl::flush(engine());
    EXPECT_EQ(tavloctl::textField(engine()).text, "x");
}

TEST_F(TavloBindingTest, EveryIncomingMessageIsOneLineOnStandardOutput) {
    // Each incoming message prints one line, "message received [channel] payload". rfind with
    // position 0 checks that the output starts with the first message's line.
    testing::internal::CaptureStdout();
    tavloctl::sendJson(engine(), R"({"messageType":"windowBlur"})");
    tavloctl::requestCursor(engine(), "basic");
    binding->update();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("message received [quorin] {\"messageType\":\"windowBlur\"}\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nmessage received [tavlo/mousecursor] "), std::string::npos) << out;
    // Exactly two lines: one for the JSON message and one for the cursor request on
    // tavlo/mousecursor.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

}  // namespace
