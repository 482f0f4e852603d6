#pragma once
// Base of the plug-in's GLSL programs: compiles a vertex and a fragment stage, links them, and offers
// hooks to look up uniform locations once and to upload uniforms before each pass. Main thread only.
#include <epoxy/gl.h>

#include <filesystem>
#include <string>

namespace quorin {

class Shader {
public:
    enum class Pass : int { Standard = 0, Pick = 1, Modern3D = 2 };

    Shader() = default;
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    void initializeFromString(const char* vertexText, const char* fragmentText);
    void initialize(const std::filesystem::path& vertexFile, const std::filesystem::path& fragmentFile);
    // The file's whole content; empty when it cannot be read.
    static std::string readFileContent(const std::filesystem::path& file);

    // Makes the program current, then uploads the pass's uniforms.
    void apply(Pass pass);
    void unapply();

    GLuint getProgram() const { return program; }

protected:
    virtual void setupUniforms() {}
    virtual void applyUniforms(Pass) {}

    void setupShaders(const char* vertexText, const char* fragmentText);
    // Logs a failed compile or link with the driver's message (tag "shader").
    void checkCompileErrors(GLuint object, const std::string& type);

    GLuint program = 0;
};

}  // namespace quorin
