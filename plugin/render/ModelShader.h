#pragma once
// The camera models' program: places a model in the aircraft's frame (scaled by 0.09), lights it with a
// normal map and the time of day, draws a flat pick colour in the pick pass (or always, when forced), and
// in the Modern3D pass on the OpenGL backend keeps it at least 0.05 beyond the near plane.
#include "plugin/render/Shader.h"

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace quorin {

class ModelShader : public Shader {
public:
    ModelShader();

    void setPositionOffset(float x, float y, float z) { positionOffset = {x, y, z}; }
    void setRotationMatrix(const glm::mat3& matrix) { rotationMatrix = matrix; }
    void setPickColor(const glm::vec3& color) { pickColor = color; }
    void setForcePickColor(bool force) { forcePickColor = force; }

    const glm::vec3& getPositionOffset() const { return positionOffset; }
    const glm::mat3& getRotationMatrix() const { return rotationMatrix; }
    const glm::vec3& getPickColor() const { return pickColor; }
    bool getForcePickColor() const { return forcePickColor; }

    // The lighting factor of the local time of day (hours): 0.05 at night, 1 around noon.
    static float globalLighting(float hours);
    // The far distance that fits an aircraft of the given diagonal (metres).
    static float fittedFarPlane(float diagonal);
    // How far to push a model along its view ray so that it stays 0.05 beyond the near plane.
    static float nearPlaneOffset(const glm::vec3& viewPosition, float nearDistance);

protected:
    void setupUniforms() override;
    void applyUniforms(Pass pass) override;

private:
    GLint worldMatrixLocation = -1;
    GLint projectionMatrixLocation = -1;
    GLint rotationMatrixLocation = -1;
    GLint posOffsetLocation = -1;
    GLint diffuseTextureLocation = -1;
    GLint normalTextureLocation = -1;
    GLint pickColorLocation = -1;
    GLint zOffsetLocation = -1;
    GLint zMultiplierLocation = -1;
    GLint globaLightingLocation = -1;
    glm::vec3 positionOffset{0.0f};
    glm::mat3 rotationMatrix{1.0f};
    glm::vec3 pickColor{0.0f};
    bool forcePickColor = false;
};

}  // namespace quorin
