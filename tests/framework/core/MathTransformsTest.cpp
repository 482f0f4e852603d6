/*
 * Checks the transform helpers: translation, axis-angle rotation, rotation about a vertical line
 * through a point, point transformation and matrix inversion. Literal cases pin the handedness of
 * each rotation. Seeded random cases compare against glm::rotate and against the general inverse,
 * and check that the float overloads track the double ones. The fixed seeds make the random cases
 * repeat exactly on every run.
 */
#include "framework/core/math/Transforms.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <numbers>
#include <random>

using namespace yarlo::math;

namespace {
constexpr double kPi = std::numbers::pi;

void expectNear(const glm::dvec3& actual, const glm::dvec3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// glm matrices are column-major, so actual[c][r] is column c, row r; the failure message names
// that cell.
void expectNear(const glm::dmat4& actual, const glm::dmat4& expected, double tolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
}
}  // namespace

TEST(MathTransforms, TranslationMovesPoints) {
    EXPECT_EQ(transformPoint(createTranslation(glm::dvec3(1, 2, 3)), glm::dvec3(1, 1, 1)), glm::dvec3(2, 3, 4));
    EXPECT_EQ(transformPoint(createTranslation(glm::vec3(1, 2, 3)), glm::vec3(-1, 0, 0.5f)), glm::vec3(0, 2, 3.5f));
    // Column 3 of a translation holds the offset with w = 1.
    EXPECT_EQ(createTranslation(glm::dvec3(4, 5, 6))[3], glm::dvec4(4, 5, 6, 1));
}

TEST(MathTransforms, RotationsAreRightHanded) {
    struct Case {
        glm::dvec3 axis;
        double angle;
        glm::dvec3 in, out;
    };
    // The rotations are right-handed: a quarter turn about +Y takes +X to -Z, about +Z takes +X to
    // +Y, and about -Z turns the other way. 120 degrees about (1,1,1) cycles the axes, so x goes
    // to y.
    for (const auto& c : std::vector<Case>{{{0, 1, 0}, kPi / 2, {1, 0, 0}, {0, 0, -1}},
                                           {{0, 5, 0}, kPi / 2, {2, 0, 0}, {0, 0, -2}},   // axis is normalised
                                           {{0, 0, 1}, kPi / 2, {1, 0, 0}, {0, 1, 0}},
                                           {{1, 0, 0}, kPi / 2, {0, 1, 0}, {0, 0, 1}},
                                           {{0, 0, -1}, kPi / 2, {1, 0, 0}, {0, -1, 0}},
                                           {{1, 1, 1}, 2 * kPi / 3, {1, 0, 0}, {0, 1, 0}}})
        expectNear(transformPoint(createRotationAroundAxis(c.axis, c.angle), c.in), c.out, 1e-7);
    // Against glm's own rotation for arbitrary axes, and the single-precision twin against the double one.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 20; ++i) {
        const glm::dvec3 axis(u(random), u(random), u(random));
        const double angle = u(random) * kPi;
        const glm::dmat4 m = createRotationAroundAxis(axis, angle);
        // A proper rotation also has determinant 1.
        expectNear(m, glm::rotate(glm::dmat4(1.0), angle, axis), 1e-12);
        EXPECT_NEAR(glm::determinant(m), 1.0, 1e-12);
        const glm::mat4 f = createRotationAroundAxis(glm::vec3(axis), float(angle));
        // The float overload, widened back to double, must agree within float precision.
        expectNear(glm::dmat4(f), m, 1e-6);
    }
}

TEST(MathTransforms, RotationAroundVerticalThroughAPoint) {
    const glm::dvec3 center(10, 3, -4);
    // A half turn about the vertical through center moves a point 10 to the -x side of it to 10 on
    // the +x side. A quarter turn takes (12,7,-4), which is 2 along +x, to 2 along -z at the same
    // height.
    const glm::dmat4 m = createRotationAroundY(center, kPi);
    expectNear(transformPoint(m, center), center, 1e-12);
    expectNear(transformPoint(m, glm::dvec3(0, 3, -4)), glm::dvec3(20, 3, -4), 1e-12);
    expectNear(transformPoint(createRotationAroundY(center, kPi / 2), glm::dvec3(12, 7, -4)), glm::dvec3(10, 7, -6),
               1e-12);
}

TEST(MathTransforms, TransformPointNarrowsThePoint) {
    // With a double matrix the point is still narrowed to float, so 100000.3 comes back as
    // 100000.296875.
    EXPECT_EQ(transformPoint(glm::dmat4(1.0), glm::dvec3(100000.3, 0, 0)).x, 100000.296875);
    // The matrix stays double: a large translation keeps its digits.
    EXPECT_EQ(transformPoint(createTranslation(glm::dvec3(0.1, 0, 0)), glm::dvec3(0.5, 0, 0)).x, 0.1 + 0.5);
    // The float overload scales by the matrix diagonal.
    EXPECT_EQ(transformPoint(glm::mat4(2.0f), glm::vec3(1, 2, 3)), glm::vec3(2, 4, 6));
}

TEST(MathTransforms, Inversion) {
    // For a pure translation, the affine and the general inverse both negate the offset.
    for (bool affine : {true, false})
        expectNear(invertTransformation(createTranslation(glm::dvec3(1, 2, 3)), affine),
                   createTranslation(glm::dvec3(-1, -2, -3)), 1e-15);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 20; ++i) {
        // The product is translation, then rotation, then non-uniform scale. The offsets reach
        // about 5000, so the comparison between the two inverse paths uses a looser 1e-9.
        const glm::dmat4 m = createTranslation(glm::dvec3(u(random), u(random), u(random)) * 5000.0) *
                             createRotationAroundAxis(glm::dvec3(u(random), u(random), u(random)), u(random) * kPi) *
                             glm::scale(glm::dmat4(1.0), glm::dvec3(1.0 + u(random) * 0.5, 2.0, 0.7));
        const glm::dmat4 affine = invertTransformation(m, true);
        expectNear(affine * m, glm::dmat4(1.0), 1e-12);
        expectNear(affine, invertTransformation(m, false), 1e-9);
    }
    // A projective matrix needs the general inverse.
    glm::dmat4 projective(1.0);
    // glm indexes column 0, row 3. With a nonzero value there the bottom row is no longer
    // (0,0,0,1), so the matrix is projective.
    projective[0][3] = 0.5;
    expectNear(invertTransformation(projective, false) * projective, glm::dmat4(1.0), 1e-15);
}
