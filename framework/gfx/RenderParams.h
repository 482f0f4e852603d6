#pragma once
// The per-frame render state handed to shaders and to debug render hooks: the camera, the render
// targets and a debug-draw facility. Nothing in the plug-in fills one yet.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace yarlo::gfx {

class FBO;

struct RenderCamera {
    glm::mat4 firstMatrix{1.0f};
    glm::mat4 secondMatrix{1.0f};
    glm::mat4 thirdMatrix{1.0f};
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t firstFlag = 0;
    float ndcNearClip = 0.0f;
    std::int32_t secondFlag = 0;
    std::int32_t thirdFlag = 0;
    std::int32_t fourthFlag = 0;
    float timer = 0.0f;
};

struct RenderTargets {
    std::uint8_t depthFlippedY = 0;
    std::uint8_t reverseFloatZ = 0;
    std::shared_ptr<FBO> colorSource;
    std::shared_ptr<FBO> depthSource;
};

// Calling an empty callback throws std::bad_function_call.
struct DebugDraw {
    std::function<void(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color)> line;
    std::function<void(const glm::vec3& position, float size, const glm::vec4& color, int segments)> point;
    std::function<void(const glm::vec3& position, const std::string& text, const glm::vec3& color)> text;
};

struct RenderParams {
    RenderCamera camera;
    RenderTargets targets;
    DebugDraw debugDraw;
};

}  // namespace yarlo::gfx
