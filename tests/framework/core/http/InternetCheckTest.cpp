// The reachability check against HTTP servers on 127.0.0.1 that this test starts.
#include "framework/core/logger/LogService.h"
#include "framework/core/util/SystemUtils.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using quorin::test::LoopbackHttpServer;
using yarlo::logger::LogService;
using yarlo::util::InternetCheck;

namespace {

using Clock = std::chrono::steady_clock;

class InternetCheckTest : public ::testing::Test {
protected:
    // Logging goes at trace level into a temporary folder once for the whole suite, because each
    // test reads back the last logged line.
    static void SetUpTestSuite() {
        // Created with new so the folder lives from suite setup to suite teardown. It is deleted
        // only after the logger is torn down.
        logs = new quorin::test::TempDir("internet-check");
        yarlo::logger::init(logs->path(), LogService::trace);
    }
    static void TearDownTestSuite() {
        yarlo::logger::teardown();
        delete logs;
    }

    // The message of the last line in the log.
    static std::string lastLogged() {
        std::ifstream in(LogService::getInstance().logFilePath());
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        // Drops everything up to the first ']' and the character after it, so a line such as '[t]
        // [util:debug] icheck 200' gives '[util:debug] icheck 200'.
        return last.substr(last.find(']') + 2);
    }

    static inline quorin::test::TempDir* logs = nullptr;
};

// Fixed responses per path. self lets /moved redirect to an absolute URL on this same server.
std::string route(const std::string& path, int port) {
    using S = LoopbackHttpServer;
    const std::string self = "http://127.0.0.1:" + std::to_string(port);
    if (path == "/ok")
        return S::response(200, "OK", {"Content-Type: application/json"}, "{\"ok\":true}");
    if (path == "/empty")
        return S::response(204, "No Content");
    if (path == "/moved")
        return S::response(301, "Moved Permanently", {"Location: " + self + "/ok"});
    // A relative Location that leads to a 404 once the redirect is followed.
    if (path == "/moved-to-missing")
        return S::response(301, "Moved Permanently", {"Location: /missing"});
    // A 301 without a Location header: the check stops there, and 301 is the status it logs.
    if (path == "/moved-nowhere")
        return S::response(301, "Moved Permanently");
    if (path == "/error")
        return S::response(500, "Internal Server Error", {}, "no");
    return S::response(404, "Not Found");
}

TEST_F(InternetCheckTest, OnlyAFinalStatus200Counts) {
    int port = 0;
    // port is filled in after the server starts, and the handler reads it by reference, so
    // redirect URLs carry the real port.
    LoopbackHttpServer server([&port](const std::string& path) { return route(path, port); });
    port = server.port();
    // Only a chain that ends in 200 counts. Each case also fixes the status the check logs, which
    // after a redirect is the final one.
    const std::vector<std::tuple<std::string, bool, std::string>> cases{
        {"/ok", true, "icheck 200"},          {"/empty", false, "icheck 204"},
        {"/moved", true, "icheck 200"},       {"/moved-to-missing", false, "icheck 404"},
        {"/moved-nowhere", false, "icheck 301"}, {"/error", false, "icheck 500"},
    };
    for (const auto& [path, reachable, logged] : cases) {
        EXPECT_EQ(InternetCheck(server.url(path), 3000), reachable) << path;
        EXPECT_EQ(lastLogged(), "[util:debug] " + logged) << path;
    }
}

TEST_F(InternetCheckTest, SilentServerGivesFalseWhenTheTimeOutEnds) {
    LoopbackHttpServer silent;
    const auto start = Clock::now();
    EXPECT_FALSE(InternetCheck(silent.url("/ok"), 300));
    const auto waited = Clock::now() - start;
    // The lower bound, just under 300 ms, shows the wait lasts the whole time-out; the upper bound
    // allows for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    // No status was received, so 0 is logged.
    EXPECT_EQ(lastLogged(), "[util:debug] icheck 0");
}

TEST_F(InternetCheckTest, ClosedPortGivesFalseAtOnce) {
    quorin::test::ClosedPort closed;
    const auto start = Clock::now();
    EXPECT_FALSE(InternetCheck(closed.url("/ok"), 3000));
    // A refused connection gives up well before the 3000 ms time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(lastLogged(), "[util:debug] icheck 0");
}

TEST_F(InternetCheckTest, NoTimeMeansNoWait) {
    LoopbackHttpServer silent;
    // Zero and negative time-outs both return false within 200 ms, even though this server never
    // answers.
    for (int timeout : {0, -5}) {
        const auto start = Clock::now();
        EXPECT_FALSE(InternetCheck(silent.url("/ok"), timeout));
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    }
}

TEST_F(InternetCheckTest, AddressesThatAreNotHttpGiveFalse) {
    // An empty string, malformed text and non-HTTP schemes all give false and log status 0.
    for (const std::string url : {"", "not a url", "file:///etc/hostname", "ftp://127.0.0.1:1/x"}) {
        EXPECT_FALSE(InternetCheck(url, 1000)) << url;
        EXPECT_EQ(lastLogged(), "[util:debug] icheck 0") << url;
    }
}

}  // namespace
