// The renderer's scene stack and its draw-callback registration, and the interior scene's bookkeeping.
#include "plugin/render/SceneRotation.h"
#include "tests/plugin/render/RenderFixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

using quorin::ModelsRenderer;
using quorin::Scene;
using quorin::ViewingMode;
using quorin::test::RenderFixture;

// A function-local static log shared by every Recording scene and activation callback; SetUp
// clears it for each test.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Its update, setup and clean only log the scene's name with the call, so tests can compare the
// order of calls with an expected list.
struct Recording : Scene {
    explicit Recording(std::string n) : name(std::move(n)) {}
    void update() override { calls().push_back(name + ".update"); }
    void setup() override { calls().push_back(name + ".setup"); }
    void clean() override { calls().push_back(name + ".clean"); }
    std::string name;
};

// Returns an activation callback for pushScene that logs name.activate; the expected lists show it
// runs just before that scene's setup.
ModelsRenderer::ActivationCallback activation(const std::string& name) {
    return [name](std::shared_ptr<Scene>) { calls().push_back(name + ".activate"); };
}

class SceneStackTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        calls().clear();
        renderer->registerScene("A", std::make_shared<Recording>("A"));
        renderer->registerScene("B", std::make_shared<Recording>("B"));
    }
    // Counts the draw callbacks registered in one phase.
    static int registrations(int phase) { return simctl::gl::drawCallbackCount(phase, false); }
};

// Only the top scene is set up. Pushing B cleans A before B's setup, and popping B cleans it and
// then runs A's stored activation and setup again. Pushing B with its own activation cleans A, and
// clearScenes cleans B and stops the renderer with no callbacks left.
TEST_F(SceneStackTest, PushPopAndClearCallTheScenesInOrder) {
    renderer->pushScene("A", activation("A"));
    renderer->pushScene("B", {});
    EXPECT_TRUE(renderer->isStarted());
    renderer->popScene();
    EXPECT_TRUE(renderer->isStarted());
    renderer->pushScene("B", activation("B"));
    renderer->clearScenes();
    EXPECT_EQ(calls(), (std::vector<std::string>{"A.activate", "A.setup", "A.clean", "B.setup", "B.clean", "A.activate",
                                                 "A.setup", "A.clean", "B.activate", "B.setup", "B.clean"}));
    EXPECT_FALSE(renderer->isStarted());
    EXPECT_EQ(renderer->stackSize(), 0u);
    EXPECT_EQ(registrations(xplm_Phase_LastScene) + registrations(xplm_Phase_Modern3D), 0);
}

// clearScenes also drops a command added while the stack is empty, and commands in both lists
// after a push.
TEST_F(SceneStackTest, ClearScenesDropsEveryCommandAlsoThoseItsScenesKeep) {
    const auto command = std::make_shared<ModelsRenderer::Command>();
    renderer->addCommand(command, ModelsRenderer::RenderPath::Interior);
    renderer->clearScenes();
    EXPECT_EQ(renderer->commandListCount(), 0u) << "an empty stack";

    renderer->pushScene("A", {});   // its clean leaves the commands alone
    renderer->addCommand(command, ModelsRenderer::RenderPath::Interior);
    renderer->addCommand(command, ModelsRenderer::RenderPath::Exterior);
    renderer->clearScenes();
    EXPECT_EQ(renderer->commandListCount(), 0u);
    EXPECT_TRUE(renderer->getCommands(ModelsRenderer::RenderPath::Exterior).empty());
    // A is set up and cleaned exactly once, and no update is logged.
    EXPECT_EQ(calls(), (std::vector<std::string>{"A.setup", "A.clean"}));
}

// A view at x 0 puts its model at the window's centre.
TEST_F(SceneStackTest, PopThatEmptiesTheStackStopsAndReleasesButKeepsModels) {
    addCamView(ViewingMode::interior, "Ahead", 0.0f, 0.1f, -0.6f);
    showInterior();
    ASSERT_TRUE(framesUntilDrawn(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(renderer->getPickFbo());
    // The other models may still be loading: their textures are looked up once they are loaded.
    framesUntil([&] { return renderer->cachedTextureCount() >= 4; });
    EXPECT_EQ(renderer->cachedTextureCount(), 4u);   // three diffuse images and one normal map
    EXPECT_EQ(renderer->cachedModelCount(), 3u);
    // Popping the only scene stops the renderer: the pick framebuffer and cached textures are
    // released, the three cached models stay, and no LastScene or Modern3D callbacks remain.
    renderer->popScene();
    EXPECT_FALSE(renderer->isStarted());
    EXPECT_FALSE(renderer->getPickFbo());
    EXPECT_EQ(renderer->cachedTextureCount(), 0u);
    EXPECT_EQ(renderer->cachedModelCount(), 3u);
    EXPECT_EQ(registrations(xplm_Phase_LastScene) + registrations(xplm_Phase_Modern3D), 0);
}

// Pushing a name that was never registered changes neither the stack nor the commands and runs no
// activation. A second pop on the empty stack logs nothing.
TEST_F(SceneStackTest, UnknownNamesAndEmptyStacksChangeNothing) {
    renderer->pushScene("A", {});
    renderer->addCommand(std::make_shared<ModelsRenderer::Command>(), ModelsRenderer::RenderPath::Interior);
    renderer->pushScene("nobody", activation("nobody"));
    EXPECT_EQ(renderer->stackSize(), 1u);
    EXPECT_EQ(renderer->getCommands(ModelsRenderer::RenderPath::Interior).size(), 1u);
    EXPECT_TRUE(renderer->isStarted());
    renderer->popScene();
    renderer->popScene();
    EXPECT_EQ(calls(), (std::vector<std::string>{"A.setup", "A.clean"}));

    auto second = std::make_shared<Recording>("A2");
    // Registering under an existing name replaces the scene; the next push uses the new one.
    renderer->registerScene("A", second);
    renderer->pushScene("A", {});
    EXPECT_EQ(renderer->topScene(), second);

    // registerScene needs the renderer to be owned by a shared_ptr, so one on the stack throws
    // std::bad_weak_ptr.
    ModelsRenderer unowned;
    EXPECT_THROW(unowned.registerScene("X", std::make_shared<Recording>("X")), std::bad_weak_ptr);
}

TEST_F(SceneStackTest, HdrSwitchMovesTheMainCallbackAndMakesTheQuad) {
    renderer->update();   // OpenGL with HDR off: the first update starts drawing
    EXPECT_TRUE(renderer->isStarted());
    renderer->pushScene("A", {});
    // With A on the stack, each update logs A.update once. Switching HDR on moves the main
    // callback from LastScene to Window and makes the quad, while Modern3D keeps its one callback;
    // switching it off reverses both.
    simctl::setInt("sim/graphics/settings/HDR_on", 1);
    renderer->update();
    EXPECT_EQ(registrations(xplm_Phase_LastScene), 0);
    EXPECT_EQ(registrations(xplm_Phase_Window), 1);
    EXPECT_EQ(registrations(xplm_Phase_Modern3D), 1);
    EXPECT_TRUE(renderer->hasQuad());
    simctl::setInt("sim/graphics/settings/HDR_on", 0);
    renderer->update();
    EXPECT_EQ(registrations(xplm_Phase_Window), 0);
    EXPECT_EQ(registrations(xplm_Phase_LastScene), 1);
    EXPECT_EQ(registrations(xplm_Phase_Modern3D), 1);
    EXPECT_FALSE(renderer->hasQuad());
    EXPECT_EQ(calls(), (std::vector<std::string>{"A.setup", "A.update", "A.update"}));

    // With the modern driver, a new push registers only the Modern3D callback.
    simctl::setInt("sim/graphics/view/using_modern_driver", 1);
    renderer->clearScenes();
    renderer->pushScene("A", {});
    EXPECT_EQ(registrations(xplm_Phase_Modern3D), 1) << "the modern driver draws in phase 31 only";
    EXPECT_EQ(registrations(xplm_Phase_LastScene), 0);
}

// Destroying the renderer must unregister its callbacks.
TEST_F(SceneStackTest, DestroyedRendererLeavesNoDrawCallback) {
    renderer->pushScene("A", {});
    EXPECT_EQ(registrations(xplm_Phase_LastScene), 1);
    renderer.reset();
    EXPECT_EQ(registrations(xplm_Phase_LastScene) + registrations(xplm_Phase_Modern3D), 0);
    // The fixture gets a fresh renderer, and a frame runs with no callback of the destroyed one
    // left.
    renderer = std::make_shared<ModelsRenderer>();
    simctl::frame();
}

// Three camera views, two with the same name A in different modes, plus two saved presets, Pilot
// and Tail. The cases show that Pilot and Tail never appear among the entries; only the camera
// views do.
TEST_F(SceneStackTest, InteriorSceneShowsCameraViewsButTheCurrentOne) {
    addCamView(ViewingMode::interior, "A", 0, 0, 0);
    addCamView(ViewingMode::exterior, "A", 1, 0, 0);
    addCamView(ViewingMode::interior, "B", 2, 0, 0);
    auto human = std::make_shared<quorin::InteriorViewPoint>();
    human->viewType = quorin::InteriorViewPoint::human;
    ASSERT_TRUE(presets->saveViewPoint(ViewingMode::interior, human, "Pilot", quorin::test::kAircraft, ""));
    auto fixed = std::make_shared<quorin::ExteriorViewPoint>();
    ASSERT_TRUE(presets->saveViewPoint(ViewingMode::exterior, fixed, "Tail", quorin::test::kAircraft, ""));
    presets->loadAircraft(quorin::test::kAircraft);

    struct Case {
        ViewingMode mode;
        std::string current;
        std::set<std::string> interiorShown, exteriorShown;
    };
    // The current view point hides only the entry with the same name and mode. An exterior current
    // A hides exterior A, notSet hides nothing, and Pilot matches no camera view.
    for (const auto& c : std::vector<Case>{{ViewingMode::interior, "A", {"B"}, {"A"}},
                                           {ViewingMode::exterior, "A", {"A", "B"}, {}},
                                           {ViewingMode::notSet, "A", {"A", "B"}, {"A"}},
                                           {ViewingMode::interior, "Pilot", {"A", "B"}, {"A"}}}) {
        interior->setupViewPoints(presets, c.current, c.mode, quorin::test::kAircraft);
        std::set<std::string> interiorNames, exteriorNames;
        bool exteriorSeen = false;
        for (const auto& v : interior->getViewPoints()) {
            if (v.mode == ViewingMode::interior) {
                EXPECT_FALSE(exteriorSeen) << "interior entries come first";
                interiorNames.insert(v.name);
            } else {
                exteriorSeen = true;
                exteriorNames.insert(v.name);
            }
        }
        EXPECT_EQ(interiorNames, c.interiorShown);
        EXPECT_EQ(exteriorNames, c.exteriorShown);
    }
    // No current view point, so all three camera views are listed for the push below.
    interior->setupViewPoints(presets, "", ViewingMode::notSet, quorin::test::kAircraft);

    // One command per listed entry: two interior, one exterior.
    renderer->pushScene("interior", {});
    EXPECT_EQ(renderer->getCommands(ModelsRenderer::RenderPath::Interior).size(), 2u);
    EXPECT_EQ(renderer->getCommands(ModelsRenderer::RenderPath::Exterior).size(), 1u);
    interior->update();
    // The pick colour holds the entry's number in the blue channel, so entry 1 gets blue 1/255,
    // matching pick id 1.
    const std::vector<glm::vec3> colours{{0, 0, 1 / 255.0f}, {0, 0, 2 / 255.0f}, {0, 0, 3 / 255.0f}};
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(interior->getShaders()[i]->getPickColor(), colours[i]);
    for (std::size_t i = 0; i < interior->getViewPoints().size(); ++i) {
        const auto& v = *interior->getViewPoints()[i].viewPoint;
        // Each model sits 0.1 below its view point.
        EXPECT_EQ(interior->getShaders()[i]->getPositionOffset(), glm::vec3(v.x, v.y - 0.1f, v.z));
    }
}

TEST_F(SceneStackTest, InteriorModelsTurnWithTheirViewPointAndStayInTheAircraftsFrame) {
    // A non-zero aircraft heading, pitch and roll, so the drawing and the pick below depend on the
    // aircraft's attitude.
    simctl::setFloat("sim/flightmodel/position/psi", -15.0f);
    simctl::setFloat("sim/flightmodel/position/theta", 12.0f);
    simctl::setFloat("sim/flightmodel/position/phi", -20.0f);
    // The view point is at (0.2, 0.3, -1.5) with heading 200, pitch 15 and roll -10.
    addCamView(ViewingMode::interior, "Turned", 0.2f, 0.3f, -1.5f, 200.0f, 15.0f, -10.0f);
    showInterior();
    simctl::frame();
    ASSERT_EQ(interior->getShaders().size(), 1u);
    const auto& shader = *interior->getShaders()[0];
    EXPECT_EQ(shader.getPositionOffset(), glm::vec3(0.2f, 0.3f - 0.1f, -1.5f));
    // Heading 200 turns the model by 20 (200 + 180 - 360), against the view point's pitch, with its roll.
    const glm::mat3 expected(rotationYXZ(-20.0f, -15.0f, -10.0f));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(shader.getRotationMatrix()[c][r], expected[c][r], 1e-5f) << c << "," << r;
    // Drawn in the aircraft's frame: where the aircraft's attitude takes the view point.
    const auto [x, y] = screenOf(0.2f, 0.2f, -1.5f);
    ASSERT_TRUE(framesUntilDrawn(x, y));
    simctl::setMouseLocation(x, y);
    EXPECT_EQ(renderer->pickModel(), 1u);
}

TEST_F(SceneStackTest, PickHandlerRunsFromACopyWithCopiesOfTheEntry) {
    addCamView(ViewingMode::interior, "First", 0, 0, 0);
    addCamView(ViewingMode::exterior, "Second", 1, 0, 0);
    std::string got;
    ViewingMode gotMode = ViewingMode::notSet;
    presets->loadAircraft(quorin::test::kAircraft);
    // The activation sets up the entries and a pick handler that calls clearScenes. That call
    // cleans the scene and drops the handler while it is still running, yet the handler still
    // writes the name and mode it was given.
    renderer->pushScene("interior", [&](std::shared_ptr<Scene> s) {
        auto scene = std::static_pointer_cast<quorin::InteriorScene>(s);
        scene->setupViewPoints(presets, "", ViewingMode::notSet, quorin::test::kAircraft);
        // Like the main window's handler: it pushes the scene again, which rebuilds the list and drops
        // this very handler while it runs.
        scene->setOnPick([&, scene](const std::string& name, const std::shared_ptr<quorin::ViewPoint>&, ViewingMode mode) {
            renderer->clearScenes();
            got = name;
            gotMode = mode;
        });
    });
    // 0 is the pick id for no model, so it selects no entry.
    EXPECT_FALSE(interior->pick(0));
    EXPECT_TRUE(interior->pick(2));
    EXPECT_EQ(got, "Second");
    EXPECT_EQ(gotMode, ViewingMode::exterior);
    // After the handler's clearScenes, the scene has no handler, so a pick on an existing entry
    // returns false.
    EXPECT_FALSE(interior->pick(1)) << "clean dropped the handler";
}

// sceneRotation must equal rotating about Y by a, then X by b, then Z by c, in degrees.
// glm::rotate multiplies on the right, so the expected matrix is Ry times Rx times Rz.
TEST(SceneRotationTest, RotationIsYThenXThenZ) {
    struct Case {
        float a, b, c;
    };
    for (const Case k : {Case{30, 0, 0}, Case{0, 45, 0}, Case{0, 0, -60}, Case{-200, 15, 33}}) {
        glm::mat4 expected(1.0f);
        expected = glm::rotate(expected, glm::radians(k.a), glm::vec3(0, 1, 0));
        expected = glm::rotate(expected, glm::radians(k.b), glm::vec3(1, 0, 0));
        expected = glm::rotate(expected, glm::radians(k.c), glm::vec3(0, 0, 1));
        const glm::mat3 got = quorin::sceneRotation(k.a, k.b, k.c);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(got[col][row], expected[col][row], 1e-5f) << k.a << " " << k.b << " " << k.c;
    }
    // modelHeading adds 180 and takes 360 off only above 360: 200 gives 380 - 360 = 20, while 180
    // gives 360, which stays.
    EXPECT_EQ(quorin::modelHeading(200.0f), 20.0f);
    EXPECT_EQ(quorin::modelHeading(180.0f), 360.0f);
}

}  // namespace
