// Which command list each pass draws in which phase, seen by shaders that log every time they are applied.
#include "tests/plugin/render/RenderFixture.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using quorin::ModelsRenderer;
using quorin::Shader;
using quorin::test::RenderFixture;

// One record per shader application: the phase noted when it ran, the pass, and the list its
// shader was added to. Equality compares all three, so EXPECT_EQ can compare whole frames.
struct Applied {
    int phase;
    Shader::Pass pass;
    ModelsRenderer::RenderPath list;
    bool operator==(const Applied& o) const { return std::tie(phase, pass, list) == std::tie(o.phase, o.pass, o.list); }
};

// Prints a record in gtest failure messages. Pass names are looked up by the pass's integer value,
// so this table must list them in the enumerators' order.
std::ostream& operator<<(std::ostream& out, const Applied& a) {
    static const char* passes[] = {"Standard", "Pick", "Modern3D"};
    return out << "{" << a.phase << ", " << passes[static_cast<int>(a.pass)] << ", "
               << (a.list == ModelsRenderer::RenderPath::Interior ? "Interior" : "Exterior") << "}";
}

// Written by notePhase at the start of each registered phase and read by RecordingShader, so each
// record carries the phase it was drawn in.
int currentPhase = 0;
std::vector<Applied> applied;

// Returns 1 so the simulator goes on drawing the phase after the callback.
int notePhase(XPLMDrawingPhase phase, int, void*) {
    currentPhase = phase;
    return 1;
}

// Logs the phase, the pass and its own list each time the renderer applies it.
struct RecordingShader : Shader {
    explicit RecordingShader(ModelsRenderer::RenderPath l) : list(l) {}
    void applyUniforms(Pass pass) override { applied.push_back({currentPhase, pass, list}); }
    ModelsRenderer::RenderPath list;
};

constexpr auto I = ModelsRenderer::RenderPath::Interior;
constexpr auto E = ModelsRenderer::RenderPath::Exterior;
constexpr auto Standard = Shader::Pass::Standard;
constexpr auto Pick = Shader::Pass::Pick;
constexpr auto Modern3D = Shader::Pass::Modern3D;

// modernDriver and hdr are written straight into the simulator's datarefs. frame is the exact
// sequence of records one frame must produce.
struct PassCase {
    const char* what;
    int modernDriver, hdr;
    bool standardPassDisabled;
    std::vector<Applied> frame;   // in order
};

class PassesGlTest : public RenderFixture {};

TEST_F(PassesGlTest, EachPhaseDrawsTheListsItsBackendCallsFor) {
    // With OpenGL, both lists draw Modern3D in one phase, and then Standard (interior only) and
    // Pick in another phase that moves when HDR is on. The modern driver does everything in one
    // phase and has no Modern3D pass.
    const std::vector<PassCase> cases{
        {"OpenGL, HDR off", 0, 0, false,
         {{31, Modern3D, I}, {31, Modern3D, E}, {30, Standard, I}, {30, Pick, I}, {30, Pick, E}}},
        {"OpenGL, HDR on", 0, 1, false,
         {{31, Modern3D, I}, {31, Modern3D, E}, {50, Standard, I}, {50, Pick, I}, {50, Pick, E}}},
        {"modern driver, HDR off", 1, 0, false, {{31, Standard, I}, {31, Standard, E}, {31, Pick, I}, {31, Pick, E}}},
        {"modern driver, HDR on", 1, 1, false, {{31, Standard, I}, {31, Standard, E}, {31, Pick, I}, {31, Pick, E}}},
        {"OpenGL, HDR off, standard pass off", 0, 0, true,
         {{31, Modern3D, I}, {31, Modern3D, E}, {30, Pick, I}, {30, Pick, E}}},
        {"OpenGL, HDR on, standard pass off", 0, 1, true,
         {{31, Modern3D, I}, {31, Modern3D, E}, {50, Pick, I}, {50, Pick, E}}},
        {"modern driver, standard pass off", 1, 1, true, {{31, Pick, I}, {31, Pick, E}}},
    };
    // An empty scene gives pushScene something to push, so the only commands drawn are the two
    // recording ones added below.
    renderer->registerScene("empty", std::make_shared<quorin::Scene>());
    // Registered before each phase, so currentPhase already holds the phase when a shader is
    // applied in it.
    for (const int phase : {xplm_Phase_Modern3D, xplm_Phase_LastScene, xplm_Phase_Window})
        XPLMRegisterDrawCallback(notePhase, phase, 1, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        simctl::setInt("sim/graphics/view/using_modern_driver", c.modernDriver);
        simctl::setInt("sim/graphics/settings/HDR_on", c.hdr);
        renderer->pushScene("empty", {});
        renderer->update();
        renderer->addCommand(std::make_shared<ModelsRenderer::Command>(
                                 ModelsRenderer::Command{{}, std::make_shared<RecordingShader>(I)}),
                             I);
        renderer->addCommand(std::make_shared<ModelsRenderer::Command>(
                                 ModelsRenderer::Command{{}, std::make_shared<RecordingShader>(E)}),
                             E);
        renderer->setStandardPassDisabled(c.standardPassDisabled);
        simctl::frame();   // the first frame with HDR builds what the HDR phases use
        // Only the second frame is compared, after the HDR frame above has run.
        applied.clear();
        simctl::frame();
        EXPECT_EQ(applied, c.frame);
        // The next case has to start with no scene and with the standard pass enabled.
        renderer->clearScenes();
        renderer->setStandardPassDisabled(false);
    }
}

}  // namespace
