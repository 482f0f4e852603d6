// The mouse-cursor channel: cursor kinds asked for by the UI application on the stand-in engine.
#include "TavloTestSupport.h"

#include <tavlo/standard_method_codec.h>

#include <vector>

namespace {

using quorin::test::TavloBindingTest;
using tavlo::EncodableMap;
using tavlo::EncodableValue;

// Encodes a method name and its arguments with the standard method codec, giving the raw bytes
// that the tests send on a channel.
tavloctl::Bytes call(const std::string& method, EncodableValue arguments) {
    return tavlo::StandardMethodCodec::encodeMethodCall({method, std::move(arguments)});
}

TEST_F(TavloBindingTest, CursorKindsFollowTheApplication) {
    // Before any request has arrived, the binding already reports the basic kind.
    EXPECT_TRUE(binding->isCursorBasicKind());
    struct Step {
        std::string kind;
        bool basic;
    };
    // Each step has the engine request a kind, and update() runs the due engine tasks so the
    // binding takes the message before the check; only "basic" and the empty kind leave it at
    // basic.
    for (const Step& s : {Step{"resizeLeft", false}, Step{"click", false}, Step{"basic", true}, Step{"text", false},
                          Step{"", true}}) {
        tavloctl::requestCursor(engine(), s.kind);
        binding->update();
        EXPECT_EQ(binding->isCursorBasicKind(), s.basic) << s.kind;
    }
    // The engine window sets its resize kinds itself.
    binding->setCursorKind("resizeDown");
    EXPECT_FALSE(binding->isCursorBasicKind());
    binding->setCursorKind("basic");
    EXPECT_TRUE(binding->isCursorBasicKind());
}

TEST_F(TavloBindingTest, CursorCallsThatCannotBeUsedLeaveTheKindAlone) {
    tavloctl::requestCursor(engine(), "resizeRight");
    binding->update();
    // This is the one well-formed activateSystemCursor call; the cut-short payload is this call
    // minus its last two bytes.
    const tavloctl::Bytes good = call("activateSystemCursor", EncodableMap{{"kind", "basic"}});
    const std::vector<std::pair<std::string, tavloctl::Bytes>> unusable = {
        {"garbage", {0xde, 0xad, 0xbe, 0xef}},
        {"cut short", tavloctl::Bytes(good.begin(), good.end() - 2)},
        {"empty", {}},
        {"arguments not a map", call("activateSystemCursor", EncodableValue("basic"))},
        {"kind not text", call("activateSystemCursor", EncodableMap{{"kind", EncodableValue(std::int32_t{1})}})},
        {"other method", call("deactivateSystemCursor", EncodableMap{{"kind", "basic"}})},
        {"kind missing", call("activateSystemCursor", EncodableMap{{"device", EncodableValue(std::int32_t{0})}})},
    };
    // Stderr is captured across every unusable payload and the update, so the exact match below
    // proves that only the call lacking "kind" is reported and all the others are dropped
    // silently.
    testing::internal::CaptureStderr();
    for (const auto& [name, payload] : unusable)
        tavloctl::send(engine(), "tavlo/mousecursor", payload);
    // A good call on another channel is not for the cursor either.
    tavloctl::send(engine(), "quorin", good);
    binding->update();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Argument error: Missing argument while trying to parse tavlo/mousecursor event\n");
    // The kind is still the resizeRight requested at the start, so no unusable payload changed it.
    EXPECT_FALSE(binding->isCursorBasicKind());

    // The same good bytes on the cursor channel do switch the kind, so the earlier calls failed
    // only because of their content or their channel.
    tavloctl::send(engine(), "tavlo/mousecursor", good);
    binding->update();
    EXPECT_TRUE(binding->isCursorBasicKind());
}

}  // namespace
