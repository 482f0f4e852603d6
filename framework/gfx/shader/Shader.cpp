/*
 * Wraps a GLSL program and a table of named uniform records that it shares with its callers. The
 * constructor compiles and links the stages; only if that succeeds does it look up each record's
 * location and store the record by name. Before a draw, use() makes the program current. When
 * render parameters are given, it then fills the built-in records from them, and after that it
 * uploads the records marked pending. setUniform stores a value and uploads it straight away, so
 * the program must already be in use. Uniform locations are looked up through a per-name cache.
 */
#include "framework/gfx/shader/Shader.h"

#include "framework/core/logger/LogService.h"
#include "framework/gfx/FBO.h"

#include <glm/gtc/type_ptr.hpp>

#include <array>

namespace yarlo::gfx::shader {

using yarlo::logger::LogService;

// Uploads the held alternative at the record's location.
struct UniformValueSet {
    // The visitor holds references, so it must not outlive the call that creates it.
    const Shader& shader;
    const Uniform& uniform;

    void operator()(bool v) const { shader.setBool(uniform.location, v); }
    void operator()(int v) const { shader.setInt(uniform.location, v); }
    void operator()(float v) const { shader.setFloat(uniform.location, v); }
    // A double alternative is narrowed to float, because the setters only upload single precision.
    void operator()(double v) const { shader.setFloat(uniform.location, static_cast<float>(v)); }
    // An unsigned value is uploaded as a signed int; values above INT_MAX wrap to negative
    // numbers.
    void operator()(unsigned int v) const { shader.setInt(uniform.location, static_cast<int>(v)); }
    void operator()(const glm::vec2& v) const { shader.setVec2(uniform.location, v); }
    void operator()(const glm::vec3& v) const { shader.setVec3(uniform.location, v); }
    void operator()(const glm::vec4& v) const { shader.setVec4(uniform.location, v); }
    void operator()(const glm::mat2& v) const { shader.setMat2(uniform.location, v); }
    void operator()(const glm::mat3& v) const { shader.setMat3(uniform.location, v); }
};

Shader::Shader(std::string shaderName, std::string vertex, std::string fragment,
               const std::vector<std::shared_ptr<Uniform>>& list, std::optional<std::string> geometry)
    : name(std::move(shaderName)),
      vertexSource(std::move(vertex)),
      fragmentSource(std::move(fragment)),
      geometrySource(std::move(geometry)) {
    // Because the stages are compiled in the constructor, a GL context must already be current
    // when the shader is built.
    init(list);
}

Shader::~Shader() {
    // A default-constructed shader has program 0, so there is nothing to delete.
    if (program)
        glDeleteProgram(program);
}

GLuint Shader::compileStage(GLenum stage, const std::string& source, const std::string& type) {
    const GLuint object = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(object, 1, &text, nullptr);
    glCompileShader(object);
    // A failed compile clears `valid` and logs the message, but the object is still returned and
    // linked, and the link then fails as well.
    checkCompileErrors(object, type);
    return object;
}

void Shader::init(const std::vector<std::shared_ptr<Uniform>>& list) {
    // Set before the checks so that any single failed stage or link turns it off; init itself
    // never turns it back on.
    valid = true;
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, "Vertex");
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, "Fragment");
    // A missing geometry source gives 0, which both the attach step and the delete step skip.
    const GLuint geometry = geometrySource ? compileStage(GL_GEOMETRY_SHADER, *geometrySource, "Geometry") : 0;

    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    if (geometry)
        glAttachShader(program, geometry);
    glLinkProgram(program);
    checkCompileErrors(program, "Program");

    // Attached shaders are only flagged for deletion here; GL frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (geometry)
        glDeleteShader(geometry);

    if (!valid)
        return;
    for (const auto& record : list) {
        if (!record)
            continue;
        uniforms[record->name] = record;
        // The location is written into the shared record, so callers that hold the same pointer
        // see it.
        record->location = getUniformLocation(record->name.c_str());
    }
}

void Shader::checkCompileErrors(GLuint object, const std::string& type) {
    // A driver message longer than 1023 characters is cut off, and the array stays
    // null-terminated.
    std::array<GLchar, 1024> infoLog{};
    GLint success = 0;
    // The text "Program" selects the link check; any other type text means a shader stage.
    if (type == "Program") {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
        if (!success) {
            glGetProgramInfoLog(object, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
            valid = false;
            LogService::getInstance().log(LogService::error, "shader", "error linking {}[{}]: {}", type, name,
                                          infoLog.data());
        }
        return;
    }
    glGetShaderiv(object, GL_COMPILE_STATUS, &success);
    if (!success) {
        glGetShaderInfoLog(object, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
        valid = false;
        LogService::getInstance().log(LogService::error, "shader", "error compiling {}[{}]: {}", type, name,
                                      infoLog.data());
    }
}

bool Shader::use(const RenderParams* params) {
    if (!valid) {
        // Unbinding means any later draw call uses no program instead of a stale one.
        glUseProgram(0);
        return false;
    }
    glUseProgram(program);
    if (params)
        updateBuiltInVars(*params);
    // Pending values are uploaded after the built-ins, so a pending built-in record overrides the
    // value the camera pass just wrote.
    applyUniformValues();
    return true;
}

GLint Shader::getUniformLocation(const char* uniformName) {
    // The transparent comparator lets the lookup use a string_view without building a std::string.
    const auto cached = locationCache.find(std::string_view(uniformName));
    if (cached != locationCache.end())
        return cached->second;
    const GLint location = glGetUniformLocation(program, uniformName);
    // A missing uniform is cached as -1 too, so the warning appears only once per name; GL ignores
    // uploads to location -1.
    locationCache.emplace(uniformName, location);
    if (location == -1)
        LogService::getInstance().log(LogService::warn, "shader", "Uniform {} location not found for shader {}",
                                      uniformName, name);
    return location;
}

void Shader::bindTexture(const Uniform& uniform, GLuint texture) {
    // The sampler is set to the unit number, not to the texture name; e.g. unit 2 activates
    // GL_TEXTURE2 and binds the texture there.
    setInt(uniform.location, uniform.unit);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.unit));
    // The texture unit stays active after the call, and later texture binds affect that unit.
    glBindTexture(GL_TEXTURE_2D, texture);
}

void Shader::applyUniformValue(Uniform& uniform) {
    if (uniform.kind == UniformKind::Texture2D) {
        setInt(uniform.location, uniform.unit);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.unit));
        // The value must hold the unsigned int alternative; any other alternative makes std::get
        // throw std::bad_variant_access.
        const unsigned int texture = std::get<unsigned int>(uniform.value);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        std::visit(UniformValueSet{*this, uniform}, uniform.value);
    }
    // Cleared whether or not the location was found, so a missing uniform is not retried.
    uniform.pending = false;
}

void Shader::applyUniformValues() {
    for (auto& [uniformName, record] : uniforms)
        if (record->pending)
            applyUniformValue(*record);
}

void Shader::setUniform(const std::string& uniformName, const UniformValue& value) {
    const auto found = uniforms.find(uniformName);
    // An unknown name stores nothing and uploads nothing; only a warning is logged.
    if (found == uniforms.end()) {
        LogService::getInstance().log(LogService::warn, "shader", "setUniform failed setting variable {} for shader {}",
                                      uniformName, name);
        return;
    }
    found->second->value = value;
    // The upload happens immediately, so it goes to whichever program is current at the time.
    applyUniformValue(*found->second);
}

void Shader::updateBuiltInVars(const RenderParams& params) {
    const RenderCamera& c = params.camera;
    const RenderTargets& t = params.targets;
    for (auto& [uniformName, record] : uniforms) {
        // When the location is -1, every setter below does nothing in GL.
        const GLint at = record->location;
        switch (record->builtIn) {
        case BuiltInVarRef::None: break;
        case BuiltInVarRef::FirstMatrix: setMat4(at, c.firstMatrix); break;
        case BuiltInVarRef::SecondMatrix: setMat4(at, c.secondMatrix); break;
        case BuiltInVarRef::ThirdMatrix: setMat4(at, c.thirdMatrix); break;
        case BuiltInVarRef::CamNear: setFloat(at, c.nearDistance); break;
        case BuiltInVarRef::CamFar: setFloat(at, c.farDistance); break;
        case BuiltInVarRef::ScreenDimension:
            setVec2(at, static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight));
            break;
        case BuiltInVarRef::NDCNearClip: setFloat(at, c.ndcNearClip); break;
        case BuiltInVarRef::FirstFlag: setBool(at, c.firstFlag != 0); break;
        case BuiltInVarRef::SecondFlag: setBool(at, c.secondFlag != 0); break;
        case BuiltInVarRef::ThirdFlag: setBool(at, c.thirdFlag != 0); break;
        case BuiltInVarRef::FourthFlag: setBool(at, c.fourthFlag != 0); break;
        case BuiltInVarRef::DepthFlippedY: setBool(at, t.depthFlippedY != 0); break;
        case BuiltInVarRef::DepthReverseFloatZ: setBool(at, t.reverseFloatZ != 0); break;
        case BuiltInVarRef::ColorTexture:
            // A missing FBO binds texture 0, which leaves the unit with no texture.
            bindTexture(*record, t.colorSource ? t.colorSource->getColorTextureId() : 0);
            break;
        case BuiltInVarRef::DepthTexture:
            bindTexture(*record, t.depthSource ? t.depthSource->getDepthTextureId() : 0);
            break;
        case BuiltInVarRef::PixelSize:
            // For an 800x600 screen the pixel size is (0.00125, 0.001667).
            setVec2(at, 1.0f / static_cast<float>(c.screenWidth), 1.0f / static_cast<float>(c.screenHeight));
            break;
        case BuiltInVarRef::Timer: setFloat(at, c.timer); break;
        // Records whose built-in has no case here, such as None, are not written.
        default: break;
        }
    }
}

std::shared_ptr<Uniform> Shader::builtInUniform(BuiltInVarRef ref, unsigned int unit) {
    auto record = std::make_shared<Uniform>();
    record->builtIn = ref;
    switch (ref) {
    case BuiltInVarRef::CamNear:
        // The comma expressions assign the name, kind and default value in that order as one
        // statement.
        record->name = "uCamNear", record->kind = UniformKind::Float, record->value = 0.1f;
        break;
    case BuiltInVarRef::CamFar:
        record->name = "uCamFar", record->kind = UniformKind::Float, record->value = 100.0f;
        break;
    case BuiltInVarRef::ScreenDimension:
        record->name = "uScreenDimension", record->kind = UniformKind::Vec2, record->value = glm::vec2(800.0f, 600.0f);
        break;
    case BuiltInVarRef::NDCNearClip:
        record->name = "uNDCNearClip", record->kind = UniformKind::Float, record->value = 0.0f;
        break;
    case BuiltInVarRef::DepthFlippedY:
        record->name = "uDepthFlippedY", record->kind = UniformKind::Bool, record->value = false;
        break;
    case BuiltInVarRef::DepthReverseFloatZ:
        record->name = "uDepthReverseFloatZ", record->kind = UniformKind::Bool, record->value = false;
        break;
    case BuiltInVarRef::ColorTexture:
        record->name = "uColorTexture", record->kind = UniformKind::Texture2D, record->value = 0u;
        // The unit is stored only for the two texture built-ins; every other record keeps unit 0.
        record->unit = static_cast<std::int32_t>(unit);
        break;
    case BuiltInVarRef::DepthTexture:
        record->name = "uDepthTexture", record->kind = UniformKind::Texture2D, record->value = 0u;
        record->unit = static_cast<std::int32_t>(unit);
        break;
    case BuiltInVarRef::PixelSize:
        record->name = "uPixelSize", record->kind = UniformKind::Vec2, record->value = glm::vec2(0.0f, 0.0f);
        break;
    case BuiltInVarRef::Timer:
        record->name = "uTimer", record->kind = UniformKind::Float, record->value = 0.0f;
        break;
    // FirstMatrix to ThirdMatrix, the four flags and None all arrive here and get the placeholder,
    // with the reference reset to None.
    default:
        record->name = "unknown", record->kind = UniformKind::Int, record->value = 0;
        record->builtIn = BuiltInVarRef::None;
        break;
    }
    return record;
}

// A bool is uploaded as an int because GLSL bool uniforms are set through glUniform1i.
void Shader::setBool(GLint location, bool value) const { glUniform1i(location, value ? 1 : 0); }
void Shader::setInt(GLint location, int value) const { glUniform1i(location, value); }
void Shader::setFloat(GLint location, float value) const { glUniform1f(location, value); }
void Shader::setVec2(GLint location, const glm::vec2& value) const { glUniform2fv(location, 1, glm::value_ptr(value)); }
void Shader::setVec2(GLint location, float x, float y) const { glUniform2f(location, x, y); }
void Shader::setVec3(GLint location, const glm::vec3& value) const { glUniform3fv(location, 1, glm::value_ptr(value)); }
void Shader::setVec3(GLint location, float x, float y, float z) const { glUniform3f(location, x, y, z); }
void Shader::setVec4(GLint location, const glm::vec4& value) const { glUniform4fv(location, 1, glm::value_ptr(value)); }
void Shader::setVec4(GLint location, float x, float y, float z, float w) const { glUniform4f(location, x, y, z, w); }
void Shader::setMat2(GLint location, const glm::mat2& value) const {
    // GL_FALSE means no transpose: glm stores matrices column-major, which matches GL.
    glUniformMatrix2fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
void Shader::setMat3(GLint location, const glm::mat3& value) const {
    glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
void Shader::setMat4(GLint location, const glm::mat4& value) const {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

// The name-based setters resolve the location through the cache and then use the location-based
// overloads.
void Shader::setBool(const char* n, bool value) { setBool(getUniformLocation(n), value); }
void Shader::setInt(const char* n, int value) { setInt(getUniformLocation(n), value); }
void Shader::setFloat(const char* n, float value) { setFloat(getUniformLocation(n), value); }
void Shader::setVec2(const char* n, const glm::vec2& value) { setVec2(getUniformLocation(n), value); }
void Shader::setVec2(const char* n, float x, float y) { setVec2(getUniformLocation(n), x, y); }
void Shader::setVec3(const char* n, const glm::vec3& value) { setVec3(getUniformLocation(n), value); }
void Shader::setVec3(const char* n, float x, float y, float z) { setVec3(getUniformLocation(n), x, y, z); }
void Shader::setVec4(const char* n, const glm::vec4& value) { setVec4(getUniformLocation(n), value); }
void Shader::setVec4(const char* n, float x, float y, float z, float w) { setVec4(getUniformLocation(n), x, y, z, w); }
void Shader::setMat2(const char* n, const glm::mat2& value) { setMat2(getUniformLocation(n), value); }
void Shader::setMat3(const char* n, const glm::mat3& value) { setMat3(getUniformLocation(n), value); }
void Shader::setMat4(const char* n, const glm::mat4& value) { setMat4(getUniformLocation(n), value); }

}  // namespace yarlo::gfx::shader
