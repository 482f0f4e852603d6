// The framework shader and its textured quad, compiled and drawn by Mesa.
#include "framework/gfx/FBO.h"
#include "framework/gfx/shader/Shader.h"
#include "framework/gfx/shader/TexturedQuad.h"
#include "tests/support/LogLines.h"
#include "tests/support/SimGl.h"

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace yarlo::gfx::shader;
using quorin::test::getInteger;
using quorin::test::LogLines;
using quorin::test::readPixel;
using quorin::test::SimGlTest;

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
)";

constexpr const char* kFragment = R"(#version 330 core
uniform vec2 uPixelSize;
uniform float uTimer;
uniform float uScale;
uniform int uCount;
uniform bool uDepthReverseFloatZ;
out vec4 fragColor;
void main() { fragColor = vec4(uPixelSize, uTimer * uScale, float(uCount) + (uDepthReverseFloatZ ? 1.0 : 0.0)); }
)";

std::shared_ptr<Uniform> plain(const std::string& name, UniformKind kind, UniformValue value) {
    auto u = std::make_shared<Uniform>();
    u->name = name;
    u->kind = kind;
    u->value = value;
    return u;
}

class ShaderTest : public SimGlTest {
protected:
    LogLines log;
};

// The quad's program is built by the TexturedQuad constructor; drawing uses the caller's vertex
// array, and setUniform binds the texture itself.
TEST_F(ShaderTest, TexturedQuadSamplesItsTextureOverTheQuad) {
    TexturedQuad quad;
    ASSERT_TRUE(quad.isValid());
    // TexturedQuad declares exactly these two uniforms, and both must be active in its program, so
    // each lookup gives a non-negative location.
    ASSERT_EQ(quad.getUniforms().size(), 2u);
    EXPECT_GE(quad.getUniforms().at("uTexture")->location, 0);
    EXPECT_GE(quad.getUniforms().at("uNDCNearClip")->location, 0);

    // A 2 x 1 texture: left red, right green.
    const std::array<unsigned char, 8> texels{255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // NEAREST filtering makes each half of the quad return an exact texel colour, not a blend. It
    // also keeps the texture complete without mipmaps, since GL's default minifying filter needs
    // them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The texture is unbound here, so the binding checked after setUniform must come from the
    // quad.
    glBindTexture(GL_TEXTURE_2D, 0);

    // The caller's vertex array: (x, y, s, t) and a colour the quad ignores.
    const std::array<float, 32> vertices{-1, -1, 0, 0, 0, 0, 1, 1, 1, -1, 1, 0, 0, 0, 1, 1,
                                         1,  1,  1, 1, 0, 0, 1, 1, -1, 1, 0, 1, 0, 0, 1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices.data(), GL_STATIC_DRAW);
    // Attribute 0 takes all four floats (x, y, s, t) with a stride of 8 floats. Attribute 1 starts
    // at float 4 and is the colour. For example, vertex 1 is position (1, -1) with texture
    // coordinates (1, 0).
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    // The quad fills this 8 x 4 target, so s runs from 0 at the left edge to 1 at the right edge.
    yarlo::gfx::FBO target(8, 4, {true, false, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 0});
    target.bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Unit 3 is made active first, so the check below shows that the quad switches to unit 0 for
    // its texture.
    glActiveTexture(GL_TEXTURE3);
    // With nullptr there are no render parameters to upload.
    ASSERT_TRUE(quad.use(nullptr));
    quad.setUniform("uTexture", texture);
    EXPECT_EQ(getInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
    // Four vertices as a fan make two triangles that cover the whole viewport.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Pixel column 1 has its centre at 1.5 / 8 = 0.19 in s, so it takes texel 0 (red). Column 6 is
    // at 6.5 / 8 = 0.81, so it takes texel 1 (green). The texture has one row, so t plays no part.
    EXPECT_EQ(readPixel(1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(6, 2), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));

    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteTextures(1, &texture);
    // After cleanup, the error check covers every GL call made in this test.
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderTest, ValuesAreUploadedByTheirAlternative) {
    // Two user uniforms with declared kinds Float and Int. Their names must match uniforms that
    // kFragment really uses.
    Shader shader("values", kVertex, kFragment,
                  {plain("uScale", UniformKind::Float, 0.0f), plain("uCount", UniformKind::Int, 0)});
    ASSERT_TRUE(shader.isValid());
    ASSERT_TRUE(shader.use(nullptr));
    const auto scaleAt = shader.getUniforms().at("uScale")->location;
    const auto countAt = shader.getUniforms().at("uCount")->location;
    shader.setUniform("uScale", 2.5);             // double goes up as a float
    shader.setUniform("uCount", 4000000000u);     // unsigned int goes up as an int
    GLfloat scale = 0;
    GLint count = 0;
    // The values are read back from the GL program itself, not from the stored record.
    glGetUniformfv(shader.getId(), scaleAt, &scale);
    glGetUniformiv(shader.getId(), countAt, &count);
    EXPECT_EQ(scale, 2.5f);
    // 4000000000 does not fit in a GLint, so the expected value is the converted one: 4000000000 -
    // 4294967296 = -294967296.
    EXPECT_EQ(count, static_cast<GLint>(4000000000u));
    // Index 3 is the alternative that holds the double 2.5 passed above, so the record keeps the
    // caller's type even though GL received a float.
    EXPECT_EQ(shader.getUniforms().at("uScale")->value.index(), 3u) << "the stored alternative is the given one";
    // The record is not left pending after setUniform on the program that is in use.
    EXPECT_FALSE(shader.getUniforms().at("uScale")->pending);
}

TEST_F(ShaderTest, BuiltInsAreFilledFromRenderParameters) {
    // Unit 0 is passed for every built-in; the name and kind come from builtInUniform. Each name
    // must match a uniform in kFragment.
    Shader shader("builtins", kVertex, kFragment,
                  {Shader::builtInUniform(BuiltInVarRef::PixelSize, 0), Shader::builtInUniform(BuiltInVarRef::Timer, 0),
                   Shader::builtInUniform(BuiltInVarRef::DepthReverseFloatZ, 0)});
    ASSERT_TRUE(shader.isValid());
    const auto pixelAt = shader.getUniforms().at("uPixelSize")->location;
    const auto timerAt = shader.getUniforms().at("uTimer")->location;
    // use(nullptr) uploads no built-ins, so uPixelSize keeps GL's initial zero. The -1 values in
    // pixel show that the read did overwrite them.
    ASSERT_TRUE(shader.use(nullptr));
    GLfloat pixel[2] = {-1, -1};
    glGetUniformfv(shader.getId(), pixelAt, pixel);
    EXPECT_EQ(pixel[0], 0.0f) << "no parameters, no built-in upload";

    yarlo::gfx::RenderParams params;
    params.camera.screenWidth = 200;
    params.camera.screenHeight = 50;
    params.camera.timer = 7.5f;
    params.targets.reverseFloatZ = 1;
    ASSERT_TRUE(shader.use(&params));
    glGetUniformfv(shader.getId(), pixelAt, pixel);
    GLfloat timer = 0;
    glGetUniformfv(shader.getId(), timerAt, &timer);
    GLint reverse = 0;
    glGetUniformiv(shader.getId(), shader.getUniforms().at("uDepthReverseFloatZ")->location, &reverse);
    // The pixel size is the reciprocal of the screen size: 1 / 200 = 0.005 and 1 / 50 = 0.02.
    EXPECT_FLOAT_EQ(pixel[0], 1.0f / 200.0f);
    EXPECT_FLOAT_EQ(pixel[1], 1.0f / 50.0f);
    EXPECT_EQ(timer, 7.5f);
    // The integer reverseFloatZ of 1 reaches the bool uniform, which reads back as the int 1.
    EXPECT_EQ(reverse, 1);
}

TEST(ShaderBuiltInTest, RecordsFollowTheTable) {
    // ref and unit are the inputs. name, kind, unitStored and builtIn are what the record must
    // hold.
    struct Case {
        BuiltInVarRef ref;
        unsigned unit;
        const char* name;
        UniformKind kind;
        int unitStored;
        BuiltInVarRef builtIn;
    };
    // Refs that the table does not know (SecondMatrix, FourthFlag, the out-of-range 18) give an
    // "unknown" Int record with builtIn None and unit 0, even when unit 5 is passed. Only the
    // Texture2D kinds keep the given unit (3 and 2); CamFar is given unit 4 but stores 0.
    const std::vector<Case> cases{
        {BuiltInVarRef::DepthReverseFloatZ, 0, "uDepthReverseFloatZ", UniformKind::Bool, 0, BuiltInVarRef::DepthReverseFloatZ},
        {BuiltInVarRef::SecondMatrix, 5, "unknown", UniformKind::Int, 0, BuiltInVarRef::None},
        {BuiltInVarRef::ColorTexture, 3, "uColorTexture", UniformKind::Texture2D, 3, BuiltInVarRef::ColorTexture},
        {BuiltInVarRef::DepthTexture, 2, "uDepthTexture", UniformKind::Texture2D, 2, BuiltInVarRef::DepthTexture},
        {BuiltInVarRef::CamFar, 4, "uCamFar", UniformKind::Float, 0, BuiltInVarRef::CamFar},
        {BuiltInVarRef::ScreenDimension, 0, "uScreenDimension", UniformKind::Vec2, 0, BuiltInVarRef::ScreenDimension},
        {BuiltInVarRef::FourthFlag, 0, "unknown", UniformKind::Int, 0, BuiltInVarRef::None},
        {static_cast<BuiltInVarRef>(18), 0, "unknown", UniformKind::Int, 0, BuiltInVarRef::None},
    };
    for (const auto& c : cases) {
        const auto u = Shader::builtInUniform(c.ref, c.unit);
        // The three unknown cases share one trace name, so a failure among them is told apart only
        // by order.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(u->name, c.name);
        EXPECT_EQ(u->kind, c.kind);
        EXPECT_EQ(u->unit, c.unitStored);
        EXPECT_EQ(u->builtIn, c.builtIn);
        EXPECT_FALSE(u->pending);
        EXPECT_FALSE(u->uiData);
    }
    // The default values are checked directly through std::get, which also proves each record
    // holds the alternative that matches its kind.
    EXPECT_EQ(std::get<float>(Shader::builtInUniform(BuiltInVarRef::CamFar, 0)->value), 100.0f);
    EXPECT_EQ(std::get<glm::vec2>(Shader::builtInUniform(BuiltInVarRef::ScreenDimension, 0)->value), glm::vec2(800, 600));
    EXPECT_EQ(std::get<bool>(Shader::builtInUniform(BuiltInVarRef::DepthReverseFloatZ, 0)->value), false);
}

TEST_F(ShaderTest, UnknownNamesAreWarnedAboutOnceForLookupsAndEachTimeForSets) {
    TexturedQuad quad;
    ASSERT_TRUE(quad.use(nullptr));
    // Two separate strings with the same text, so the two c_str pointers differ while the text is
    // equal.
    const std::string copy1 = "uMissing", copy2 = "uMissing";
    // A name the program lacks gives location -1.
    EXPECT_EQ(quad.getUniformLocation(copy1.c_str()), -1);
    EXPECT_EQ(quad.getUniformLocation(copy2.c_str()), -1);
    EXPECT_EQ(log.with("Uniform uMissing location not found for shader textured_quad").size(), 1u)
        << "the cache is keyed by the name's text, not its address";

    // setUniform on an unknown name logs on every call, unlike the lookup above: two calls give
    // two lines.
    quad.setUniform("uNope", 1);
    quad.setUniform("uNope", 2);
    EXPECT_EQ(log.with("setUniform failed setting variable uNope for shader textured_quad").size(), 2u);
}

TEST_F(ShaderTest, TextureUniformRejectsAValueThatIsNoTextureName) {
    TexturedQuad quad;
    ASSERT_TRUE(quad.use(nullptr));
    // A non-zero unit is made active first, so the check below can see setUniform switch it.
    glActiveTexture(GL_TEXTURE2);
    // The int literal 5 selects a different variant alternative from the GLuint passed in the
    // first test, and the texture upload throws std::bad_variant_access on it.
    EXPECT_THROW(quad.setUniform("uTexture", 5), std::bad_variant_access);
    EXPECT_EQ(getInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "the unit was activated before the check";
}

// what labels the trace, vertex and fragment are the sources, and message is the log prefix the
// failure must produce.
struct BrokenCase {
    const char* what;
    const char* vertex;
    const char* fragment;
    const char* message;
};

TEST_F(ShaderTest, BrokenProgramsLogTheDriverAndDrawNothing) {
    // The first two cases fail to compile. In the third, each stage compiles, but helper is
    // declared with no body, so only linking fails.
    const std::vector<BrokenCase> cases{
        {"vertex", "#version 330 core\nvoid main() { gl_Position = nonsense; }\n", kFragment, "error compiling Vertex[broken]: "},
        {"fragment", kVertex, "#version 330 core\nout vec4 c; void main() { c = ; }\n", "error compiling Fragment[broken]: "},
        {"link", kVertex, "#version 330 core\nvec4 helper();\nout vec4 c; void main() { c = helper(); }\n", "error linking Program[broken]: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // log lives for the whole test and collects across iterations, so each case counts only
        // the lines it adds.
        const std::size_t loggedBefore = log.with(c.message).size();
        GLuint program = 0;
        {
            // The inner scope ends the Shader's life before glIsProgram is asked about its id.
            Shader shader("broken", c.vertex, c.fragment, {plain("uScale", UniformKind::Float, 1.0f)});
            program = shader.getId();
            EXPECT_FALSE(shader.isValid());
            // The uniform given to the constructor is not recorded when the build fails.
            EXPECT_TRUE(shader.getUniforms().empty());
            // Whether or not this direct bind takes effect, once use() fails no program may be
            // current.
            glUseProgram(program);
            EXPECT_FALSE(shader.use(nullptr));
            EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
        }
        EXPECT_FALSE(glIsProgram(program)) << "deleted with the shader";
        const auto lines = log.with(c.message);
        ASSERT_EQ(lines.size(), loggedBefore + 1);
        const std::string& line = lines.back();
        EXPECT_GT(line.size(), line.find(c.message) + std::string(c.message).size()) << "carries the driver's text";
        // Each such line also carries the [shader:error] tag.
        EXPECT_NE(line.find("[shader:error]"), std::string::npos);
    }
}

}  // namespace
