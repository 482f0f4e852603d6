// The quorin channel through the stand-in UI engine: the UI application's requests arrive as
// platform messages when the engine's tasks run, answers go back on their response handles and
// notifications reach the UI application, with the exact texts.
#include "plugin/windows/EngineChannel.h"
#include "tests/plugin/camera/LogCapture.h"
#include "tests/framework/ui/TavloTestSupport.h"
#include "tests/plugin/windows/ChannelFixture.h"

#include <chrono>

using namespace quorin;
using namespace quorin::test;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The answer to a request that has no result.
const std::optional<std::string> kNoResult = R"({"result":null})";

// Places an EngineChannel between the UI engine and the fixture's channel. Because `forward`
// routes the channel's output through `link`, that output appears in toUi() rather than in
// takeSent().
class EngineChannelTest : public ChannelFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first, because `link` is built on the channel it creates.
        ChannelFixture::SetUp();
        binding = std::make_shared<yarlo::TavloBinding>(files.assets(), files.icuData());
        ASSERT_TRUE(binding->isValid());
        link = std::make_unique<EngineChannel>(binding, *channel);
        window.forward = [this](const std::string& text) { link->send(text); };
    }

    void TearDown() override {
        // `forward` is cleared before `link` is destroyed, so nothing the channel sends during
        // teardown reaches a freed link.
        window.forward = nullptr;
        link.reset();
        binding.reset();
        ChannelFixture::TearDown();
    }

    TavloEngine engine() const { return binding->getEngine(); }

    // The UI application sends; the plug-in's frame runs the engine's tasks.
    tavloctl::ReplyFuture fromUi(const std::string& json, const std::string& channelName = "quorin") {
        // The send returns a future at once. binding->update runs the engine's tasks, so the
        // channel handles the request within this call, and flush delivers any answer and
        // notifications.
        auto reply = tavloctl::send(engine(), channelName, bytes(json));
        binding->update();
        tavloctl::flush(engine());
        return reply;
    }

    static std::optional<std::string> answer(const tavloctl::ReplyFuture& reply) {
        // The wait does not block. A reply that is not ready, or that carries no data, counts as
        // no answer, which is what a message on a foreign channel produces.
        if (reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready || !reply.get())
            return std::nullopt;
        return tavloctl::text(*reply.get());
    }

    // What the UI application received since the last call.
    Strings toUi() {
        tavloctl::flush(engine());
        const auto all = tavloctl::receivedJson(engine());
        // `seen` marks how much was already returned, so each call yields only what arrived since
        // the last one.
        Strings fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    EngineFiles files;
    std::shared_ptr<yarlo::TavloBinding> binding;
    std::unique_ptr<EngineChannel> link;
    std::size_t seen = 0;
};

}  // namespace

TEST_F(EngineChannelTest, SavedViewPointRoadThroughTheEngine) {
    // The saved file below shows how these values map: x, y, z are 0.5, 1.25 and -2.0, pitch is
    // -10, heading is 90, roll is 0 and zoom is 1.
    camera->setControllerPosition({0.5f, 1.25f, -2.0f, -10.0f, 90.0f, 0.0f, 1.0f});
    const auto saved = fromUi(R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})");
    const fs::path file = userPresets() / "b738" / "interior" / "Captain.json";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(nlohmann::json::parse(readFile(file)),
              nlohmann::json::parse(R"({"heading":90.0,"pitch":-10.0,"roll":0.0,"viewType":"static","x":0.5,"y":1.25,"z":-2.0,"zoom":1.0})"));
    // Saving also rebuilds the menu, now listing Captain under Interior, and selects the new tab.
    EXPECT_EQ(toUi(), (Strings{
        R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":["Captain"],"World":["Tower","RWY11","RWY29"]}})",
        R"({"messageType":"selectTab","payload":{"tabName":"Captain"}})"}));
    EXPECT_EQ(answer(saved), kNoResult) << "not a query: answered without a result";

    EXPECT_EQ(answer(fromUi(R"({"messageType":"checkIsUserPreset","payload":{"viewingMode":"interior","name":"Captain"}})")),
              R"({"result":true})");
    EXPECT_EQ(answer(fromUi(R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})")),
              R"({"result":{"heading":90.0,"pitch":-10.0,"roll":0.0,"viewType":"static","x":0.5,"y":1.25,"z":-2.0,"zoom":1.0}})");
    EXPECT_EQ(answer(fromUi(R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"interior","name":"Nobody"}})")),
              R"({"result":null})");
    EXPECT_EQ(answer(fromUi(R"({"messageType":"getOverlaysShared"})")), R"({"result":false})");
    window.clipboard = "QNH 1013";
    EXPECT_EQ(answer(fromUi(R"({"messageType":"getClipboardValue"})")), R"({"result":"QNH 1013"})");

    // Removing the view deletes its file, empties the Interior list and asks the UI to refresh the
    // tab rather than select one.
    fromUi(R"({"messageType":"removeCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(toUi(), (Strings{
        R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":[],"World":["Tower","RWY11","RWY29"]}})",
        R"({"messageType":"refreshTab","payload":{"empty":""}})"}));
}

TEST_F(EngineChannelTest, NotificationsReachTheUiApplication) {
    channel->sendWindowBlurMessage();
    // ViewingMode::world with next = true becomes {"next":true,"viewingMode":"World"}.
    channel->sendIterateViewPoint(ViewingMode::world, true);
    channel->sendSetUpdateAvailable();
    channel->sendDisableTapDown();
    EXPECT_EQ(toUi(), (Strings{R"({"messageType":"windowBlur"})",
                               R"({"messageType":"iterateViewPoint","payload":{"next":true,"viewingMode":"World"}})",
                               R"({"messageType":"setUpdateAvailable","payload":{"empty":""}})",
                               R"({"messageType":"disableTapDown"})"}));
}

// Every request on the channel that carries a reply handle is answered, so that the UI application never
// waits for good: a dropped one with a null result (and the channel's log line); messages on other
// channels are not the channel's to answer.
TEST_F(EngineChannelTest, DroppedRequestsGetANullAnswerAndForeignOnesNone) {
    // The dropped requests cover truncated JSON, a non-object, an unknown type, a path-like name,
    // a missing name and a non-string name.
    LogCapture log;
    const auto before = filesUnder(dir.path());
    const std::pair<std::string, std::string> dropped[] = {
        {"quorin", "{\"messageType\":"},
        {"quorin", "[]"},
        {"quorin", R"({"messageType":"noSuchRequest"})"},
        {"quorin", R"({"messageType":"checkIsUserPreset","payload":{"viewingMode":"interior","name":"../x"}})"},
        {"quorin", R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"interior"}})"},
        {"quorin", R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":{"a":1}}})"},
    };
    for (const auto& [channelName, text] : dropped)
        EXPECT_EQ(answer(fromUi(text, channelName)), kNoResult) << text;
    // Each of the three known request types that was dropped leaves exactly one log line.
    EXPECT_EQ(log.linesWith("Dropped the message \"checkIsUserPreset\"").size(), 1u);
    EXPECT_EQ(log.linesWith("Dropped the message \"getCameraViewPoint\"").size(), 1u);
    EXPECT_EQ(log.linesWith("Dropped the message \"saveCameraViewPoint\"").size(), 1u);
    // Requests on another channel go unanswered and have no effect: the menu stays collapsed
    // afterwards.
    for (const char* text : {R"({"messageType":"getOverlaysShared"})", R"({"messageType":"setMenuExtended"})"})
        EXPECT_FALSE(answer(fromUi(text, "quorin/other"))) << text;
    EXPECT_TRUE(toUi().empty());
    // No dropped request may create or change any file.
    EXPECT_EQ(filesUnder(dir.path()), before);
    EXPECT_FALSE(layout.isMenuExtended());

    // Without a valid binding nothing is registered and nothing is sent.
    link = std::make_unique<EngineChannel>(nullptr, *channel);
    link->send(R"({"messageType":"windowBlur"})");
    EXPECT_TRUE(toUi().empty());
}
