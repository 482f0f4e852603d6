// Control-V in an engine window pastes the desktop clipboard (a real X server) into the focused text field.
#include "framework/core/util/SystemUtils.h"
#include "framework/ui/TavloWindow.h"

#include "TavloTestSupport.h"
#include "tests/support/XvfbServer.h"

#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

// xclip hands the selection to a background copy of itself: wait until the clipboard reads back.
bool setClipboardAndWait(const std::string& text) {
    yarlo::util::SetClipboard(text);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
        if (yarlo::util::GetClipboard() == text)
            return true;
    return false;
}

TEST(TavloWindowPaste, ControlVPastesTheClipboardWithInvalidUtf8Replaced) {
    quorin::test::XvfbServer server;
    setenv("DISPLAY", server.display().c_str(), 1);
    simctl::reset();
    simctl::setScreenSize(1920, 1080);
    ASSERT_TRUE(simctl::gl::enable());
    quorin::test::EngineFiles files;
    yarlo::ui::TavloWindow window(400, 300, xplm_WindowDecorationRoundRectangle, files.assets(), files.icuData(),
                                  nullptr, false);
    const auto engine = window.getTavloBinding()->getEngine();
    tavloctl::focusTextField(engine, {});
    window.update(0.0f);
    ASSERT_EQ(simctl::keyboardFocus(), window.getXWindow());

    ASSERT_TRUE(setClipboardAndWait("EGLL \xff\xfe Heathrow"));
    simctl::typeKey(0x16, xplm_DownFlag | xplm_ControlFlag, 'V');
    simctl::typeKey('v', xplm_DownFlag | xplm_ControlFlag, 'V');   // control with another key: nothing
    tavloctl::flush(engine);
    const auto text = tavloctl::textField(engine).text;
    EXPECT_EQ(text.substr(0, 5), "EGLL ");
    EXPECT_EQ(text.substr(text.size() - 9), " Heathrow");
    EXPECT_EQ(text.find('\xff'), std::string::npos) << "invalid bytes replaced before the engine's JSON";
    EXPECT_NE(text.find("\xef\xbf\xbd"), std::string::npos) << "by the replacement character";
}

}  // namespace
