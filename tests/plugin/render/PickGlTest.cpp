// Picking on Mesa: ids that need more than one byte, and the mouse mapped onto the pick framebuffer when
// the screen's boxels are not its pixels and when the modern driver's HDR image is upside down.
#include "plugin/render/ModelShader.h"
#include "tests/plugin/render/RenderFixture.h"

#include <string>
#include <vector>

namespace {

using quorin::ModelsRenderer;
using quorin::ViewingMode;
using quorin::test::RenderFixture;

class PickGlTest : public RenderFixture {};

TEST_F(PickGlTest, IdsAboveTwoHundredFiftyFiveUseTheGreenByte) {
    // 257 models in a grid 6 m ahead, each row half a column aside, so that no mount crosses another
    // camera: whatever order the presets come in, entries 255 and 256 (ids 256 and 257) are on the screen.
    simctl::setScreenSize(640, 480);
    constexpr int kViews = 257, kColumns = 17;
    for (int i = 0; i < kViews; ++i) {
        const int row = i / kColumns;
        const float x = -3.0f + 0.36f * static_cast<float>(i % kColumns) + (row % 2 ? 0.18f : 0.0f);
        const float y = -2.0f + 0.28f * static_cast<float>(row);
        addCamView(ViewingMode::interior, "View " + std::to_string(i), x, y, -6.0f);
    }
    showInterior();
    ASSERT_EQ(interior->getViewPoints().size(), static_cast<std::size_t>(kViews));
    simctl::frame();
    const auto& shaders = interior->getShaders();
    EXPECT_EQ(shaders[254]->getPickColor(), glm::vec3(0.0f, 0.0f, 1.0f)) << "id 255";
    EXPECT_EQ(shaders[255]->getPickColor(), glm::vec3(0.0f, 1.0f / 255.0f, 0.0f)) << "id 256";
    EXPECT_EQ(shaders[256]->getPickColor(), glm::vec3(0.0f, 1.0f / 255.0f, 1.0f / 255.0f)) << "id 257";

    for (const std::size_t entry : {std::size_t{255}, std::size_t{256}, std::size_t{6}}) {
        SCOPED_TRACE(entry);
        const auto& view = *interior->getViewPoints()[entry].viewPoint;
        const auto [x, y] = screenOf(view.x, view.y - 0.1f, view.z);   // the model's origin
        ASSERT_TRUE(framesUntilDrawn(x, y));
        simctl::setMouseLocation(x, y);
        const std::uint32_t id = renderer->pickModel();
        EXPECT_EQ(id, entry + 1);
        picked.clear();
        EXPECT_TRUE(interior->pick(id));
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(picked[0], interior->getViewPoints()[entry].name);
    }
}

TEST_F(PickGlTest, AllThreeBytesOfAnIdComeBack) {
    addCamView(ViewingMode::interior, "Ahead", 0.0f, 0.1f, -1.2f);
    showInterior();
    simctl::frame();
    const auto centre = screenOf(0.0f, 0.0f, -1.2f);
    ASSERT_TRUE(framesUntilDrawn(centre.first, centre.second));
    // A command of its own over the scene's model, in the colour of a three-byte id.
    auto shader = std::make_shared<quorin::ModelShader>();
    shader->setPositionOffset(0.0f, 0.0f, -1.2f);
    shader->setRotationMatrix(interior->getShaders()[0]->getRotationMatrix());
    constexpr std::uint32_t id = 0x0A0B0C;
    shader->setPickColor(glm::vec3(0x0A, 0x0B, 0x0C) / 255.0f);
    renderer->addCommand(std::make_shared<ModelsRenderer::Command>(
                             ModelsRenderer::Command{renderer->getCommands(ModelsRenderer::RenderPath::Interior)[0]->modelPaths, shader}),
                         ModelsRenderer::RenderPath::Interior);
    simctl::frame();
    simctl::setMouseLocation(centre.first, centre.second);
    EXPECT_EQ(renderer->pickModel(), id);
}

struct ScaleCase {
    const char* what;
    float uiScale;
    int left, bottom;   // the screen's corner on the global desktop
    int modernDriver, hdr;
    bool mirrored;   // the modern driver's HDR pick image is read upside down
};

TEST_F(PickGlTest, TheMouseIsMappedOntoThePickFramebuffer) {
    // One model in the upper left quarter; the lower half of the screen is empty.
    addCamView(ViewingMode::interior, "Upper left", -0.3f, 0.3f, -1.2f);
    for (const ScaleCase c : {ScaleCase{"boxels are pixels", 1.0f, 0, 0, 0, 0, false},
                              ScaleCase{"UI scale 2, OpenGL with HDR", 2.0f, 0, 0, 0, 1, false},
                              ScaleCase{"UI scale 2, modern driver", 2.0f, 0, 0, 1, 0, false},
                              ScaleCase{"modern driver with HDR", 1.0f, 0, 0, 1, 1, true},
                              ScaleCase{"UI scale 2, modern driver with HDR", 2.0f, 0, 0, 1, 1, true},
                              ScaleCase{"screen left of and above the desktop's origin", 1.0f, -1366, 240, 0, 0, false},
                              ScaleCase{"screen away from the origin at UI scale 2", 2.0f, 2560, -360, 1, 1, true}}) {
        SCOPED_TRACE(c.what);
        simctl::setDesktopOrigin(c.left, c.bottom);
        simctl::setUiScale(c.uiScale);
        simctl::setInt("sim/graphics/view/using_modern_driver", c.modernDriver);
        simctl::setInt("sim/graphics/settings/HDR_on", c.hdr);
        showInterior();
        simctl::frame();
        const auto [px, py] = screenOf(-0.3f, 0.2f, -1.2f);
        ASSERT_TRUE(framesUntilDrawn(px, py));
        const int width = simctl::getInt("sim/graphics/view/window_width");
        const int height = simctl::getInt("sim/graphics/view/window_height");
        ASSERT_EQ(renderer->getPickFbo()->getWidth(), width);
        ASSERT_EQ(renderer->getPickFbo()->getHeight(), height);
        ASSERT_GT(py, height / 2);

        // The global boxel over a pixel of the pick framebuffer.
        const auto boxel = [&](int x, int y) {
            return std::pair<int, int>{c.left + static_cast<int>(static_cast<float>(x) / c.uiScale),
                                       c.bottom + static_cast<int>(static_cast<float>(y) / c.uiScale)};
        };
        const auto [mx, my] = boxel(px, c.mirrored ? height - 1 - py : py);
        simctl::setMouseLocation(mx, my);
        EXPECT_EQ(renderer->pickModel(), 1u) << "the mouse over the model";
        const auto [ox, oy] = boxel(px, c.mirrored ? py : height - 1 - py);
        simctl::setMouseLocation(ox, oy);
        EXPECT_EQ(renderer->pickModel(), 0u) << "the mouse over the empty half";
        renderer->clearScenes();
    }
}

}  // namespace
