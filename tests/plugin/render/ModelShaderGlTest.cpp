// The model program's uniforms as the shader uploads them for each pass, backend and time of day, read
// back from the program on Mesa.
#include "plugin/render/ModelShader.h"
#include "tests/support/SimGl.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <simctl/datarefs.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using quorin::ModelShader;
using Pass = quorin::Shader::Pass;

// Reads one float uniform back from the program; starting from NaN makes a read that writes
// nothing fail any comparison, as NaN equals nothing.
float uniform(const ModelShader& shader, const char* name) {
    float value = NAN;
    glGetUniformfv(shader.getProgram(), glGetUniformLocation(shader.getProgram(), name), &value);
    return value;
}

glm::vec4 uniform4(const ModelShader& shader, const char* name) {
    glm::vec4 value(NAN);
    glGetUniformfv(shader.getProgram(), glGetUniformLocation(shader.getProgram(), name), glm::value_ptr(value));
    return value;
}

// glm's column-major storage matches GL's, so the matrix comes back column for column.
glm::mat4 uniformMatrix(const ModelShader& shader, const char* name) {
    glm::mat4 value(NAN);
    glGetUniformfv(shader.getProgram(), glGetUniformLocation(shader.getProgram(), name), glm::value_ptr(value));
    return value;
}

// Writes the matrix's 16 floats in glm's column-major order to the array dataref.
void putMatrix(const char* dataref, const glm::mat4& m) {
    const float* p = glm::value_ptr(m);
    simctl::setFloatArray(dataref, std::vector<float>(p, p + 16));
}

class ModelShaderGlTest : public quorin::test::SimGlTest {
protected:
    // Each test starts from the legacy driver, HDR off and an identity aircraft matrix, then
    // changes what it tests.
    void SetUp() override {
        SimGlTest::SetUp();
        simctl::setInt("sim/graphics/view/using_modern_driver", 0);
        simctl::setInt("sim/graphics/settings/HDR_on", 0);
        putMatrix("sim/graphics/view/acf_matrix", glm::mat4(1.0f));
        made = std::make_unique<ModelShader>();   // with the context current
    }
    void TearDown() override {
        // The program is unbound before the shader that owns it is released, and both happen
        // before the base teardown.
        glUseProgram(0);
        made.reset();
        SimGlTest::TearDown();
    }
    ModelShader& shader() { return *made; }
    std::unique_ptr<ModelShader> made;
};

TEST_F(ModelShaderGlTest, LightingFollowsTheLocalTimeOfDay) {
    struct Case {
        float hours, lighting;
    };
    // The table traces a day: 0.05 until 6 h, 0.19 more per hour up to 1.0 at 11 h (8.5 h gives
    // 0.05 + 2.5 × 0.19 = 0.525), 1.0 until 13 h, 0.08 less per hour to 0.6 at 18 h, then a
    // steeper fall to 0.05 at 19.5 h and after.
    const std::vector<Case> cases{{12.0f, 1.0f},   {8.5f, 0.525f},  {18.75f, 0.325f}, {5.0f + 59.0f / 60.0f, 0.05f},
                                  {20.0f, 0.05f},  {3.0f, 0.05f},   {6.0f, 0.05f},    {11.0f, 1.0f},
                                  {13.0f, 1.0f},   {15.5f, 0.8f},   {18.0f, 0.6f},    {19.5f, 0.05f},
                                  {19.6f, 0.05f},  {9.75f, 0.7625f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        // The dataref counts seconds: 8.5 h is 30600 s.
        simctl::setFloat("sim/time/local_time_sec", c.hours * 3600.0f);
        shader().apply(Pass::Standard);
        EXPECT_NEAR(uniform(shader(), "globaLighting"), c.lighting, 2e-5f);
    }
}

// The far plane the Part fits to the aircraft's diagonal, in double precision.
double fittedFar(double d) {
    // At d = 0 only the constant term is left, the value checked at the end of the HDR test.
    return 6.802637 * d + 1.830799 - 1.501131 * d * d + 0.1453812 * d * d * d - 0.004943934 * d * d * d * d +
           5.198741e-5 * d * d * d * d * d;
}

TEST_F(ModelShaderGlTest, WithHdrTheStandardPassFitsNearAndFarToTheAircraft) {
    simctl::setInt("sim/graphics/settings/HDR_on", 1);
    const glm::mat4 simulators = glm::perspective(glm::radians(50.0f), 4.0f / 3.0f, 0.3f, 1000.0f);
    putMatrix("sim/graphics/view/projection_matrix_3d", simulators);
    struct Case {
        float sizeX, sizeZ;
    };
    // Diagonals of 0, 10 and 50 m: the 6 × 8 and 30 × 40 sizes make the square root exact.
    for (const Case c : {Case{0.0f, 0.0f}, Case{6.0f, 8.0f}, Case{30.0f, 40.0f}}) {
        SCOPED_TRACE(testing::Message() << c.sizeX << " x " << c.sizeZ);
        simctl::setFloat("sim/aircraft/view/acf_size_x", c.sizeX);
        simctl::setFloat("sim/aircraft/view/acf_size_z", c.sizeZ);
        const float far = static_cast<float>(fittedFar(std::sqrt(c.sizeX * c.sizeX + c.sizeZ * c.sizeZ)));
        // Near is tied to far by a fixed ratio, so the fitted range is always far / near =
        // 1999.953.
        const float near = far / 1999.953f;
        ASSERT_GT(far, near);
        shader().apply(Pass::Standard);
        const glm::mat4 p = uniformMatrix(shader(), "projectionMatrix");
        // These are the two depth terms of a standard OpenGL perspective matrix; the second gets a
        // tolerance relative to its size, which grows with far.
        EXPECT_NEAR(p[2][2], -(far + near) / (far - near), 1e-5f);
        EXPECT_NEAR(p[3][2], -2.0f * far * near / (far - near), 1e-5f * std::fabs(p[3][2]) + 1e-7f);
        // The two terms give back near: p[3][2] / (p[2][2] - 1) = (-2fn/(f-n)) / (-2f/(f-n)) = n.
        EXPECT_NEAR(p[3][2] / (p[2][2] - 1.0f), near, 1e-4f * near) << "the near distance of the fitted matrix";
        // Only the depth terms are replaced; the x and y scaling and the -1 in column 2, row 3
        // stay the simulator's.
        EXPECT_EQ(p[0], simulators[0]);
        EXPECT_EQ(p[1], simulators[1]);
        EXPECT_EQ(p[2][3], simulators[2][3]);
        EXPECT_EQ(uniform(shader(), "zMultiplier"), 1.0f);

        // The other passes keep the simulator's matrix; the pick pass flattens the depth.
        for (const Pass pass : {Pass::Pick, Pass::Modern3D}) {
            shader().apply(pass);
            EXPECT_EQ(uniformMatrix(shader(), "projectionMatrix"), simulators);
            EXPECT_EQ(uniform(shader(), "zMultiplier"), pass == Pass::Pick ? 0.0f : 1.0f);
        }
    }
    EXPECT_NEAR(fittedFar(0.0), 1.830799, 1e-9) << "a zero-sized aircraft fits f = 1.830799";
}

TEST_F(ModelShaderGlTest, WithoutHdrEveryPassUsesTheFixedFunctionProjection) {
    const glm::mat4 fixed = glm::perspective(glm::radians(60.0f), 1.5f, 0.2f, 300.0f);
    // The fixed-function matrix and the dataref's mat4(2.0f) differ, so equality shows which one
    // the shader read.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(fixed));
    putMatrix("sim/graphics/view/projection_matrix_3d", glm::mat4(2.0f));
    for (const int modernDriver : {0, 1})
        for (const Pass pass : {Pass::Standard, Pass::Pick, Pass::Modern3D}) {
            SCOPED_TRACE(testing::Message() << "modern driver " << modernDriver << ", pass " << static_cast<int>(pass));
            simctl::setInt("sim/graphics/view/using_modern_driver", modernDriver);
            simctl::setInt("sim/graphics/settings/HDR_on", modernDriver);   // HDR counts only with OpenGL
            shader().apply(pass);
            EXPECT_EQ(uniformMatrix(shader(), "projectionMatrix"), fixed);
            EXPECT_EQ(uniform(shader(), "zMultiplier"), 1.0f);
        }
}

TEST_F(ModelShaderGlTest, TheModern3DPassKeepsModelsJustBeyondTheNearPlane) {
    // The near plane is at 1.2 m. The table's offsets fit near divided by the cosine of the angle
    // off the axis, plus 0.05, minus the model's distance, never below 0: 1 m ahead gives 1.2 +
    // 0.05 - 1 = 0.25; (0.6, 0, -0.8) lies 1 m away at cosine 0.8, so 1.5 + 0.05 - 1 = 0.55; 1.3 m
    // gives -0.05, held at 0.
    const glm::mat4 fixed = glm::perspective(glm::radians(60.0f), 1.0f, 1.2f, 100.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(fixed));
    struct Case {
        const char* what;
        int modernDriver, hdr;
        Pass pass;
        glm::vec3 position;   // in view space: the aircraft matrix is the identity
        float zOffset;
    };
    const std::vector<Case> cases{
        {"1 m ahead, near plane 1.2 m", 0, 0, Pass::Modern3D, {0, 0, -1}, 0.25f},
        {"5 m ahead", 0, 0, Pass::Modern3D, {0, 0, -5}, 0.0f},
        {"just beyond near + 0.05", 0, 0, Pass::Modern3D, {0, 0, -1.3f}, 0.0f},
        {"1 m away, off the axis: the ray meets the plane 1.5 m out", 0, 0, Pass::Modern3D, {0.6f, 0, -0.8f}, 0.55f},
        {"HDR: near distance from the simulator's matrix", 0, 1, Pass::Modern3D, {0, 0, -1}, 0.25f},
        {"standard pass", 0, 0, Pass::Standard, {0, 0, -1}, 0.0f},
        {"pick pass", 0, 0, Pass::Pick, {0, 0, -1}, 0.0f},
        {"modern driver", 1, 0, Pass::Modern3D, {0, 0, -1}, 0.0f},
    };
    // The simulator's matrix holds the same 1.2 m near plane, so the HDR case also expects 0.25.
    putMatrix("sim/graphics/view/projection_matrix_3d", fixed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        simctl::setInt("sim/graphics/view/using_modern_driver", c.modernDriver);
        simctl::setInt("sim/graphics/settings/HDR_on", c.hdr);
        shader().setPositionOffset(c.position.x, c.position.y, c.position.z);
        shader().apply(c.pass);
        EXPECT_NEAR(uniform(shader(), "zOffset"), c.zOffset, 1e-5f);
    }
    // The model is placed through the aircraft's matrix: 1 m ahead of the eye after it.
    putMatrix("sim/graphics/view/acf_matrix", glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -3.0f)));
    simctl::setInt("sim/graphics/view/using_modern_driver", 0);
    simctl::setInt("sim/graphics/settings/HDR_on", 0);
    // An offset of z = 2 through the -3 translation puts the model at z = -1, the first case
    // again.
    shader().setPositionOffset(0.0f, 0.0f, 2.0f);
    shader().apply(Pass::Modern3D);
    EXPECT_NEAR(uniform(shader(), "zOffset"), 0.25f, 1e-5f);
}

TEST_F(ModelShaderGlTest, PlacementAndPickColourReachTheProgram) {
    // A rotation and a translation together, so only the full matrix uploaded in order matches
    // worldMatrix.
    const glm::mat4 acf = glm::translate(glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 1, 0)), glm::vec3(1, 2, 3));
    putMatrix("sim/graphics/view/acf_matrix", acf);
    const glm::mat3 rotation(glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(1, 0, 0)));
    shader().setRotationMatrix(rotation);
    shader().setPositionOffset(0.5f, -0.25f, 4.0f);
    shader().setPickColor(glm::vec3(0.1f, 0.2f, 0.3f));
    struct Case {
        Pass pass;
        bool force;
        float alpha;
    };
    // Alpha 1 means the pick colour is used: always in the pick pass, and in the other two only
    // when forced.
    for (const Case c : {Case{Pass::Standard, false, 0.0f}, Case{Pass::Standard, true, 1.0f}, Case{Pass::Pick, false, 1.0f},
                         Case{Pass::Pick, true, 1.0f}, Case{Pass::Modern3D, false, 0.0f}, Case{Pass::Modern3D, true, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "pass " << static_cast<int>(c.pass) << ", forced " << c.force);
        shader().setForcePickColor(c.force);
        shader().apply(c.pass);
        EXPECT_EQ(uniform4(shader(), "pickColor"), glm::vec4(0.1f, 0.2f, 0.3f, c.alpha));
        EXPECT_EQ(uniformMatrix(shader(), "worldMatrix"), acf);
        // Filled with NaN so a read that writes nothing cannot equal the rotation.
        glm::mat3 uploaded(NAN);
        glGetUniformfv(shader().getProgram(), glGetUniformLocation(shader().getProgram(), "rotationMatrix"),
                       glm::value_ptr(uploaded));
        EXPECT_EQ(uploaded, rotation);
        glm::vec3 offset(NAN);
        glGetUniformfv(shader().getProgram(), glGetUniformLocation(shader().getProgram(), "posOffset"), glm::value_ptr(offset));
        EXPECT_EQ(offset, glm::vec3(0.5f, -0.25f, 4.0f));
        GLint diffuse = -1, normal = -1;
        glGetUniformiv(shader().getProgram(), glGetUniformLocation(shader().getProgram(), "diffuseTexture"), &diffuse);
        glGetUniformiv(shader().getProgram(), glGetUniformLocation(shader().getProgram(), "normalTexture"), &normal);
        // The diffuse and normal samplers read texture units 0 and 1.
        EXPECT_EQ(diffuse, 0);
        EXPECT_EQ(normal, 1);
        // apply leaves the model program bound.
        EXPECT_EQ(quorin::test::getInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(shader().getProgram()));
    }
}

}  // namespace
