/*
 * Holds the camera models' GL program and feeds it for each draw. setupUniforms caches the uniform
 * locations once the program is built; applyUniforms, run for each pass, chooses the projection
 * and depth handling from the backend, HDR and the pass, then uploads them with the position,
 * rotation, pick colour and a lighting factor from the simulator's local time.
 */
#include "plugin/render/ModelShader.h"

#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/CameraMath.h"
#include "plugin/camera/RenderingQueries.h"
#include "plugin/render/FloatArrayRef.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>

namespace quorin {
namespace {

// The light comes from a fixed direction and is taken into tangent space for the fragment stage.
// With a zOffset, the depth becomes that of the point pushed zOffset further along its view ray,
// rescaled by the unpushed w, so x and y on screen stay put; a zMultiplier of 0 puts every vertex
// at normalised depth 0.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 tangent;
layout(location = 3) in vec2 texCoord;
uniform mat4 worldMatrix;
uniform mat4 projectionMatrix;
uniform mat3 rotationMatrix;
uniform vec3 posOffset;
uniform float zOffset;
uniform float zMultiplier;
out vec2 vTexCoord;
out vec3 vLightDirection;
void main() {
    vec3 bitangent = cross(normal, tangent);
    vec3 rotatedNormal = rotationMatrix * normal;
    mat3 toTangentSpace = transpose(mat3(tangent, bitangent, rotatedNormal));
    vLightDirection = toTangentSpace * normalize(vec3(0.0, -1.0, -1.0));
    vTexCoord = texCoord;
    vec4 point = vec4(rotationMatrix * position * 0.09 + posOffset, 1.0);
    vec4 clip = projectionMatrix * worldMatrix * point;
    if (zOffset != 0.0) {
        vec3 view = (worldMatrix * point).xyz;
        vec4 pushed = projectionMatrix * vec4(view + normalize(view) * zOffset, 1.0);
        clip.z = pushed.z / pushed.w * clip.w;
    }
    clip.z *= zMultiplier;
    gl_Position = clip;
}
)";

// A positive pick alpha gives a flat colour with no texture or light. Otherwise the normal map's
// red and green are mapped from 0..1 to -1..1, and the light is the facing term plus 0.5, clamped
// to 1, times globaLighting: a surface at right angles to the light gets half of globaLighting.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vTexCoord;
in vec3 vLightDirection;
uniform sampler2D diffuseTexture;
uniform sampler2D normalTexture;
uniform vec4 pickColor;
uniform float globaLighting;
out vec4 fragColor;
void main() {
    if (pickColor.a > 0.0) {
        fragColor = vec4(pickColor.rgb, 1.0);
        return;
    }
    vec4 diffuse = texture(diffuseTexture, vTexCoord);
    vec3 stored = texture(normalTexture, vTexCoord).rgb;
    vec3 n = normalize(vec3(stored.rg * 2.0 - 1.0, stored.b));
    float light = clamp(max(dot(n, -vLightDirection), 0.0) + 0.5, 0.0, 1.0) * globaLighting;
    fragColor = vec4(diffuse.rgb * light, diffuse.a);
}
)";

}  // namespace

ModelShader::ModelShader() { initializeFromString(kVertex, kFragment); }

void ModelShader::setupUniforms() {
    worldMatrixLocation = glGetUniformLocation(program, "worldMatrix");
    projectionMatrixLocation = glGetUniformLocation(program, "projectionMatrix");
    rotationMatrixLocation = glGetUniformLocation(program, "rotationMatrix");
    posOffsetLocation = glGetUniformLocation(program, "posOffset");
    diffuseTextureLocation = glGetUniformLocation(program, "diffuseTexture");
    normalTextureLocation = glGetUniformLocation(program, "normalTexture");
    pickColorLocation = glGetUniformLocation(program, "pickColor");
    zOffsetLocation = glGetUniformLocation(program, "zOffset");
    zMultiplierLocation = glGetUniformLocation(program, "zMultiplier");
    globaLightingLocation = glGetUniformLocation(program, "globaLighting");
}

float ModelShader::globalLighting(float t) {
    // Piecewise linear in hours and continuous at its joints: 0.05 before 6 and after 19.5, rising
    // to 1 at 11, flat to 13, falling to 0.6 at 18 and to 0.05 at 19.5. At 8 it gives 0.05 + 0.95
    // * 2 / 5 = 0.43; at 15, 0.6 + 0.4 * 3 / 5 = 0.84.
    if (t < 6.0f || t > 19.5f)
        return 0.05f;
    if (t < 11.0f)
        return 0.05f + 0.95f * (t - 6.0f) / 5.0f;
    if (t <= 13.0f)
        return 1.0f;
    if (t <= 18.0f)
        return 0.6f + 0.4f * (18.0f - t) / 5.0f;
    return 0.05f + 0.55f * (19.5f - t) / 1.5f;
}

float ModelShader::fittedFarPlane(float diagonal) {
    const double d = diagonal;
    // A fifth-degree polynomial in the diagonal; a diagonal of 10 gives about 20.9.
    return static_cast<float>(6.802637 * d + 1.830799 - 1.501131 * d * d + 0.1453812 * d * d * d -
                              0.004943934 * d * d * d * d + 5.198741e-5 * d * d * d * d * d);
}

float ModelShader::nearPlaneOffset(const glm::vec3& view, float nearDistance) {
    const float distance = glm::length(view);
    if (!(distance > 0.0f))
        return 0.0f;
    const glm::vec3 direction = view / distance;
    const auto hit = utilities::rayPlaneIntersection(glm::vec3(0, 0, 1), nearDistance, glm::vec3(0.0f), direction);
    const float toNearPlane = hit ? glm::length(*hit) : nearDistance;
    // With the near plane 0.1 away along the ray, a model 0.12 away is pushed 0.15 - 0.12 = 0.03,
    // and one 0.2 away is not pushed.
    return toNearPlane + 0.05f > distance ? toNearPlane + 0.05f - distance : 0.0f;
}

void ModelShader::applyUniforms(Pass pass) {
    static const FloatArrayRef<16> acfMatrixRef("sim/graphics/view/acf_matrix");
    static PPL::DataRef<float> localTimeRef("sim/time/local_time_sec", PPL::ReadOnly);

    const bool openGL = utilities::getRenderingBackend() == 0;
    const bool openGLWithHdr = openGL && utilities::isHDR();
    glm::mat4 projection(1.0f);
    float nearDistance = 0.0f;
    if (openGLWithHdr) {
        static const FloatArrayRef<16> projectionRef("sim/graphics/view/projection_matrix_3d");
        projection = glm::make_mat4(projectionRef.read().data());
        // For a GL perspective matrix, [3][2] / ([2][2] - 1) equals the near distance: with near
        // 0.1 and far 100 it is -0.2002 / -2.002 = 0.1.
        nearDistance = projection[3][2] / (projection[2][2] - 1.0f);
        if (pass == Pass::Standard) {
            static PPL::DataRef<float> sizeXRef("sim/aircraft/view/acf_size_x", PPL::ReadOnly);
            static PPL::DataRef<float> sizeZRef("sim/aircraft/view/acf_size_z", PPL::ReadOnly);
            const float sizeX = sizeXRef, sizeZ = sizeZRef;
            // The Standard pass replaces only the depth terms, using a near and far fitted to the
            // diagonal of the aircraft's x and z sizes; for a diagonal of 10, far is about 20.9
            // and near about 0.0104.
            const float far = fittedFarPlane(std::sqrt(sizeX * sizeX + sizeZ * sizeZ));
            const float near = far / 1999.953f;
            // A fit that is not finite or not beyond its near plane keeps the simulator's matrix.
            if (std::isfinite(far) && std::isfinite(near) && far > near) {
                projection[2][2] = -(far + near) / (far - near);
                projection[3][2] = (-2.0f * far * near) / (far - near);
                nearDistance = near;
            }
        }
    } else {
        // Without HDR on OpenGL, and on the other backends, the fixed-function projection is read
        // back as the simulator left it.
        glGetFloatv(GL_PROJECTION_MATRIX, glm::value_ptr(projection));
        nearDistance = projection[3][2] / (projection[2][2] - 1.0f);
    }

    const auto acf = acfMatrixRef.read();
    const glm::mat4 world = glm::make_mat4(acf.data());
    // Only the pick pass on OpenGL with HDR flattens the depth.
    const float zMultiplier = openGLWithHdr && pass == Pass::Pick ? 0.0f : 1.0f;
    float zOffset = 0.0f;
    if (openGL && pass == Pass::Modern3D)
        zOffset = nearPlaneOffset(glm::vec3(world * glm::vec4(positionOffset, 1.0f)), nearDistance);
    const float pickAlpha = pass == Pass::Pick || forcePickColor ? 1.0f : 0.0f;

    glUniformMatrix4fv(worldMatrixLocation, 1, GL_FALSE, acf.data());
    glUniformMatrix4fv(projectionMatrixLocation, 1, GL_FALSE, glm::value_ptr(projection));
    glUniformMatrix3fv(rotationMatrixLocation, 1, GL_FALSE, glm::value_ptr(rotationMatrix));
    glUniform3fv(posOffsetLocation, 1, glm::value_ptr(positionOffset));
    // Samplers 0 and 1 match the units that ModelsRenderer binds the diffuse and normal textures
    // to.
    glUniform1i(diffuseTextureLocation, 0);
    glUniform1i(normalTextureLocation, 1);
    glUniform4f(pickColorLocation, pickColor.r, pickColor.g, pickColor.b, pickAlpha);
    glUniform1f(zOffsetLocation, zOffset);
    glUniform1f(zMultiplierLocation, zMultiplier);
    // local_time_sec is in seconds; globalLighting takes hours.
    glUniform1f(globaLightingLocation, globalLighting(static_cast<float>(localTimeRef) / 3600.0f));
}

}  // namespace quorin
