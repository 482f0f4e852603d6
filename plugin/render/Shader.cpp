/*
 * Compiles and links a program from two GLSL sources, logging failures and never throwing, and
 * switches it in and out around passes. Subclasses hook in twice: setupUniforms runs once right
 * after linking, and applyUniforms runs each time apply makes the program current.
 */
#include "plugin/render/Shader.h"

#include "framework/core/logger/LogService.h"

#include <array>
#include <fstream>
#include <sstream>

namespace quorin {

using yarlo::logger::LogService;

// A program of 0 means none was created, so there is nothing to delete.
Shader::~Shader() {
    if (program)
        glDeleteProgram(program);
}

void Shader::initializeFromString(const char* vertexText, const char* fragmentText) {
    setupShaders(vertexText, fragmentText);
    setupUniforms();
}

// An unreadable file yields empty source; its compile failure is logged and linking still goes
// ahead.
void Shader::initialize(const std::filesystem::path& vertexFile, const std::filesystem::path& fragmentFile) {
    const std::string vertex = readFileContent(vertexFile);
    const std::string fragment = readFileContent(fragmentFile);
    initializeFromString(vertex.c_str(), fragment.c_str());
}

std::string Shader::readFileContent(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    // A read error part way through gives empty text, not part of the file.
    return in.bad() ? std::string() : content.str();
}

void Shader::setupShaders(const char* vertexText, const char* fragmentText) {
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vertex, 1, &vertexText, nullptr);
    glCompileShader(vertex);
    checkCompileErrors(vertex, "Vertex");

    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragment, 1, &fragmentText, nullptr);
    glCompileShader(fragment);
    checkCompileErrors(fragment, "Fragment");

    // Initialising again replaces the earlier program, so the value of getProgram changes.
    if (program)
        glDeleteProgram(program);
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    checkCompileErrors(program, "Program");

    // Deleting the stages after the link is allowed; the linked program keeps working.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

void Shader::checkCompileErrors(GLuint object, const std::string& type) {
    std::array<GLchar, 1024> infoLog{};
    GLint success = 0;
    // The type string picks link status or compile status; only the program object is passed as
    // "Program".
    if (type == "Program") {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
        if (!success) {
            // The driver's message is cut to the 1024-character buffer.
            glGetProgramInfoLog(object, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
            LogService::getInstance().log(LogService::error, "shader", "error linking {}[{}]: {}", type, "Models",
                                          infoLog.data());
        }
        return;
    }
    glGetShaderiv(object, GL_COMPILE_STATUS, &success);
    if (!success) {
        glGetShaderInfoLog(object, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
        LogService::getInstance().log(LogService::error, "shader", "error compiling {}[{}]: {}", type, "Models",
                                      infoLog.data());
    }
}

void Shader::apply(Pass pass) {
    glUseProgram(program);
    applyUniforms(pass);
}

// Leaves no program current at all, not whichever one was current before apply.
void Shader::unapply() { glUseProgram(0); }

}  // namespace quorin
