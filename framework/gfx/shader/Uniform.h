#pragma once
// A named uniform of the framework shader: its value, kind, texture unit and optional built-in source.
#include <glm/mat2x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace yarlo::gfx::shader {

// Alternative 4 (unsigned int) carries a GL texture name.
using UniformValue =
    std::variant<bool, int, float, double, unsigned int, glm::vec2, glm::vec3, glm::vec4, glm::mat2, glm::mat3>;

// Only Texture2D changes behaviour: a sampler, uploaded as its unit, whose value is the texture to bind.
enum class UniformKind : std::uint8_t { Int = 0, Float = 1, Bool = 4, Vec2 = 5, Texture2D = 10 };

// The render-state value a built-in uniform is filled from (see Shader::updateBuiltInVars).
enum class BuiltInVarRef : std::uint8_t {
    None = 0,
    FirstMatrix = 1,
    SecondMatrix = 2,
    ThirdMatrix = 3,
    CamNear = 4,
    CamFar = 5,
    ScreenDimension = 6,
    NDCNearClip = 7,
    FirstFlag = 8,
    SecondFlag = 9,
    ThirdFlag = 10,
    FourthFlag = 11,
    DepthFlippedY = 12,
    DepthReverseFloatZ = 13,
    ColorTexture = 14,
    DepthTexture = 15,
    PixelSize = 16,
    Timer = 17,
};

// Editor metadata of a uniform; nothing in the system fills one.
struct UiData {
    std::vector<std::string> choices;
    std::string label;
    std::string description;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

struct Uniform {
    std::string name;
    UniformKind kind = UniformKind::Int;
    UniformValue value = 0;
    std::int32_t unit = 0;
    std::optional<UiData> uiData;
    BuiltInVarRef builtIn = BuiltInVarRef::None;
    std::int32_t location = -1;
    bool pending = false;
};

}  // namespace yarlo::gfx::shader
