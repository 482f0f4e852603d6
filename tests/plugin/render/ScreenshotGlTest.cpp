// A picture of the 3-D scene with the shipped camera models at an aircraft's camera view points, written
// under the build folder.
#include "tests/plugin/render/RenderFixture.h"

#include <stb_image.h>

namespace {

using quorin::ViewingMode;
using quorin::test::RenderFixture;

class ScreenshotGlTest : public RenderFixture {};

TEST_F(ScreenshotGlTest, InteriorSceneWithTheShippedModels) {
    simctl::setScreenSize(480, 270);
    // The pilot's eye in a cockpit; camera views on the glare shield, by the side windows and behind.
    simctl::setSimulatorCamera({-0.1f, 0.15f, 0.3f, -8.0f, 0.0f, 0.0f, 1.0f});
    addCamView(ViewingMode::interior, "Glare shield", -0.05f, 0.05f, -0.55f, 170.0f);
    addCamView(ViewingMode::interior, "Left window", -0.55f, 0.1f, -0.45f, 120.0f);
    addCamView(ViewingMode::interior, "Right window", 0.45f, 0.12f, -0.6f, 230.0f);
    addCamView(ViewingMode::exterior, "Nose", 0.1f, -0.25f, -1.5f, 0.0f);
    addCamView(ViewingMode::interior, "Current", 0.0f, 0.0f, -0.4f, 180.0f);
    simctl::setFloat("sim/time/local_time_sec", 11.5f * 3600.0f);
    showInterior("Current", ViewingMode::interior);
    simctl::frame();
    ASSERT_EQ(interior->getViewPoints().size(), 4u) << "the current view is left out";
    const auto glare = screenOf(-0.05f, -0.05f, -0.55f);
    ASSERT_TRUE(framesUntilDrawn(glare.first, glare.second));
    for (int i = 0; i < 3; ++i)
        simctl::frame();

    const auto folder = std::filesystem::path(QUORIN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const auto file = folder / "interior-scene.png";
    ASSERT_TRUE(simctl::gl::writeWindowPng(file));

    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);
    std::size_t modelPixels = 0;
    for (int i = 0; i < w * h; ++i)
        if (!isSky({png[i * 3], png[i * 3 + 1], png[i * 3 + 2], 255}))
            ++modelPixels;
    stbi_image_free(png);
    EXPECT_GT(modelPixels, static_cast<std::size_t>(w * h / 50)) << "the models fill a visible part of the picture";
}

}  // namespace
