#pragma once
// The framework's GLSL program wrapper with a table of named uniforms. Main thread only, with a GL
// context current.
#include "framework/gfx/RenderParams.h"
#include "framework/gfx/shader/Uniform.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yarlo::gfx::shader {

class Shader {
public:
    Shader() = default;
    // Compiles and links the stages and fills the uniform table from `uniforms` (later records of one
    // name replace earlier ones). A stage that fails to compile or a program that fails to link logs the
    // driver's message (tag "shader") and leaves the shader invalid, with an empty uniform table.
    Shader(std::string name, std::string vertexSource, std::string fragmentSource,
           const std::vector<std::shared_ptr<Uniform>>& uniforms, std::optional<std::string> geometrySource = {});
    virtual ~Shader();

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLuint getId() const { return program; }
    bool isValid() const { return valid; }
    const std::map<std::string, std::shared_ptr<Uniform>>& getUniforms() const { return uniforms; }

    // Makes the program current, fills the built-in uniforms from the render parameters when given, then
    // uploads every pending value. An invalid shader makes program 0 current and returns false: its
    // caller draws nothing.
    bool use(const RenderParams* params);

    // Stores the value in the named record and uploads it at once (the program must be in use). For a
    // Texture2D uniform the value is a texture name (unsigned int), bound to the uniform's unit.
    void setUniform(const std::string& name, const UniformValue& value);
    void applyUniformValue(Uniform& uniform);
    void applyUniformValues();
    void updateBuiltInVars(const RenderParams& params);

    // Location of a uniform of the program, cached by name; -1 (warned once per name) when it has none.
    GLint getUniformLocation(const char* name);

    // A new record for a built-in value; the references without a uniform name give the placeholder
    // "unknown" (Int, 0, no built-in).
    static std::shared_ptr<Uniform> builtInUniform(BuiltInVarRef ref, unsigned int unit);

    // Uploads by location (program in use).
    void setBool(GLint location, bool value) const;
    void setInt(GLint location, int value) const;
    void setFloat(GLint location, float value) const;
    void setVec2(GLint location, const glm::vec2& value) const;
    void setVec2(GLint location, float x, float y) const;
    void setVec3(GLint location, const glm::vec3& value) const;
    void setVec3(GLint location, float x, float y, float z) const;
    void setVec4(GLint location, const glm::vec4& value) const;
    void setVec4(GLint location, float x, float y, float z, float w) const;
    void setMat2(GLint location, const glm::mat2& value) const;
    void setMat3(GLint location, const glm::mat3& value) const;
    void setMat4(GLint location, const glm::mat4& value) const;

    // Uploads by name.
    void setBool(const char* name, bool value);
    void setInt(const char* name, int value);
    void setFloat(const char* name, float value);
    void setVec2(const char* name, const glm::vec2& value);
    void setVec2(const char* name, float x, float y);
    void setVec3(const char* name, const glm::vec3& value);
    void setVec3(const char* name, float x, float y, float z);
    void setVec4(const char* name, const glm::vec4& value);
    void setVec4(const char* name, float x, float y, float z, float w);
    void setMat2(const char* name, const glm::mat2& value);
    void setMat3(const char* name, const glm::mat3& value);
    void setMat4(const char* name, const glm::mat4& value);

protected:
    void init(const std::vector<std::shared_ptr<Uniform>>& list);
    // Checks a stage's compile status, or the program's link status for the type "Program".
    void checkCompileErrors(GLuint object, const std::string& type);

private:
    GLuint compileStage(GLenum stage, const std::string& source, const std::string& type);
    void bindTexture(const Uniform& uniform, GLuint texture);

    bool valid = false;
    std::map<std::string, std::shared_ptr<Uniform>> uniforms;
    GLuint program = 0;
    std::string name;
    std::string vertexSource;
    std::string fragmentSource;
    std::optional<std::string> geometrySource;
    std::map<std::string, GLint, std::less<>> locationCache;
};

}  // namespace yarlo::gfx::shader
