// The update check against HTTP servers on 127.0.0.1 that the test starts.
#include "plugin/update/UpdateCheck.h"

#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>

using quorin::test::ClosedPort;
using quorin::test::LoopbackHttpServer;
using quorin::utilities::checkForUpdates;

namespace {

// A probe that answers 200 and a manifest whose status and body the test chooses.
class UpdateServer {
public:
    // The handler answers the probe path with 200 and "ok" without recording it, so requested()
    // lists only the other fetches; any other path is recorded under the mutex and answered with
    // the chosen status, whose reason text is "OK" only for 200 and "Error" otherwise.
    UpdateServer(int manifestStatus, std::string manifestBody)
        : server_([this, manifestStatus, body = std::move(manifestBody)](const std::string& path) {
              if (path == "/api/dev/apicheck")
                  return LoopbackHttpServer::response(200, "OK", {}, "ok");
              std::lock_guard lock(mutex_);
              requested_.push_back(path);
              return LoopbackHttpServer::response(manifestStatus, manifestStatus == 200 ? "OK" : "Error",
                                                  {"Content-Type: application/json"}, body);
          }) {}

    // Probe and manifest both point at this one server, so a test can read from requested()
    // whether the check went past the probe.
    quorin::utilities::UpdateAddresses addresses() const {
        return {server_.url("/api/dev/apicheck"), server_.url("/quorin/current.json")};
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    // Paths other than the probe's that were asked for (read after the check has returned).
    std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    // Declared before server_, so the mutex and the list are built before the server that calls
    // the handler and destroyed after it.
    mutable std::mutex mutex_;
    std::vector<std::string> requested_;
    LoopbackHttpServer server_;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // Trace level lets debug lines such as "[updater:debug] 404" reach log_, which the tests
    // count.
    UpdateCheckTest() { yarlo::logger::setLogLevel(yarlo::logger::LogService::trace); }
    // The updater config is read from the folder that each test passes to checkForUpdates as
    // root_.path().
    void writeConfig(const std::string& text) { std::ofstream(root_ / "updater.json") << text; }
    quorin::test::TempDir root_{"quorin-update-check"};
    quorin::test::LogCapture log_;
};

// The log lines show our build number is 2; a fractional 3.9 is read as 3 and true as 1, so each
// case's expected result and line follow from comparing that value with 2.
TEST_F(UpdateCheckTest, ComparesTheManifestBuildNumberWithOurs) {
    struct Case {
        std::string body;
        bool update;
        std::string line;
    };
    const std::vector<Case> cases = {
        {R"({"buildNumber": 3})", true, "Update available: 3 > 2"},
        {R"({"buildNumber": 2})", false, "Version up-to-date: 2 = 2"},
        {R"({"buildNumber": 1, "other": "x"})", false, "Version up-to-date: 1 = 2"},
        {R"({"buildNumber": 3.9})", true, "Update available: 3 > 2"},
        {R"({"buildNumber": true})", false, "Version up-to-date: 1 = 2"},
    };
    for (const Case& c : cases) {
        UpdateServer server(200, c.body);
        // log_ keeps lines from earlier cases, so each case checks that its line grew by exactly
        // one rather than that it appears once.
        const std::size_t before = log_.linesWith(c.line).size();
        EXPECT_EQ(checkForUpdates(root_.path(), server.addresses()), c.update) << c.body;
        EXPECT_EQ(log_.linesWith(c.line).size(), before + 1) << c.body;
        // Each case starts a fresh server, so exactly one manifest fetch and no other non-probe
        // path is expected.
        EXPECT_EQ(server.requested(), std::vector<std::string>{"/quorin/current.json"});
    }
    // Every case passed the probe, so there is one "available" line per case.
    EXPECT_EQ(log_.linesWith("internet connection is available").size(), cases.size());
}

TEST_F(UpdateCheckTest, AnAnswerThatIsNoUsableManifestMeansNoUpdate) {
    const std::vector<std::string> bodies = {
        "{}", "[]", "<html>not json</html>", "", R"({"buildNumber": "3"})", R"({"buildNumber": null})",
        R"({"buildNumber": 1e300})", R"({"buildNumber": 4294967299})", R"({"buildNumber": -1e20})"};
    for (const std::string& body : bodies) {
        UpdateServer server(200, body);
        EXPECT_NO_THROW(EXPECT_FALSE(checkForUpdates(root_.path(), server.addresses())) << body) << body;
    }
    EXPECT_TRUE(log_.linesWith("Update available").empty());
    EXPECT_TRUE(log_.linesWith("up-to-date").empty());
    // Seven bodies parse as JSON but give no build number in range (empty object, array, string,
    // null, 1e300, 4294967299, -1e20); the HTML and the empty body fail to parse, giving the two
    // "not JSON" lines.
    EXPECT_EQ(log_.linesWith("Invalid data received.").size(), 7u);
    EXPECT_EQ(log_.linesWith("The update manifest is not JSON.").size(), 2u);
}

TEST_F(UpdateCheckTest, AManifestAnsweredWithAnErrorStatusMeansNoUpdate) {
    UpdateServer server(404, R"({"buildNumber": 9})");
    EXPECT_FALSE(checkForUpdates(root_.path(), server.addresses()));
    // An error status is logged at debug level only, never as a warning.
    EXPECT_EQ(log_.linesWith("[updater:debug] 404").size(), 1u);
    EXPECT_TRUE(log_.linesWith("warn").empty());
}

TEST_F(UpdateCheckTest, AnUnreachableProbeAsksForNoManifest) {
    UpdateServer server(200, R"({"buildNumber": 9})");
    ClosedPort closed;
    // The probe points at a port that refuses connections while the manifest server is live; the
    // empty request list shows the probe failure stops the check before the manifest.
    const quorin::utilities::UpdateAddresses addresses{closed.url("/api/dev/apicheck"), server.url("/quorin/current.json")};
    EXPECT_FALSE(checkForUpdates(root_.path(), addresses));
    EXPECT_EQ(log_.linesWith("internet connection is not available").size(), 1u);
    EXPECT_TRUE(server.requested().empty());
}

TEST_F(UpdateCheckTest, UpdaterConfigNamesTheManifest) {
    UpdateServer server(200, R"({"buildNumber": 5})");
    // updateInfoLink replaces the manifest address from addresses(); versionsInfoLink is left
    // unused here.
    writeConfig(R"({"updateInfoLink": ")" + server.url("/custom/manifest.json") + R"(", "versionsInfoLink": "x"})");
    EXPECT_TRUE(checkForUpdates(root_.path(), server.addresses()));
    EXPECT_EQ(server.requested(), std::vector<std::string>{"/custom/manifest.json"});
    EXPECT_EQ(log_.linesWith("updater config found").size(), 1u);
}

TEST_F(UpdateCheckTest, UpdaterConfigWithoutALinkKeepsTheDefault) {
    // An object without the link, an array and a bare string all parse, so the default manifest is
    // fetched.
    for (const std::string config : {R"({"versionsInfoLink": "x"})", "[1, 2]", "\"text\""}) {
        UpdateServer server(200, R"({"buildNumber": 5})");
        writeConfig(config);
        EXPECT_TRUE(checkForUpdates(root_.path(), server.addresses())) << config;
        EXPECT_EQ(server.requested(), std::vector<std::string>{"/quorin/current.json"}) << config;
    }
}

TEST_F(UpdateCheckTest, AMalformedUpdaterConfigRaises) {
    // An empty file, broken JSON and a non-string link throw a nlohmann::json exception before any
    // manifest is fetched.
    for (const std::string config : {"", "{not json", R"({"updateInfoLink": 42})"}) {
        UpdateServer server(200, R"({"buildNumber": 5})");
        writeConfig(config);
        EXPECT_THROW(checkForUpdates(root_.path(), server.addresses()), nlohmann::json::exception) << config;
        EXPECT_TRUE(server.requested().empty()) << config;
    }
}

TEST(UpdateAddresses, DefaultsUseHttps) {
    const auto addresses = quorin::utilities::defaultUpdateAddresses();
    EXPECT_TRUE(addresses.probe.starts_with("https://"));
    EXPECT_TRUE(addresses.probe.ends_with("/api/dev/apicheck"));
    EXPECT_TRUE(addresses.manifest.starts_with("https://"));
    EXPECT_TRUE(addresses.manifest.ends_with("/quorin/current.json"));
}

}  // namespace
