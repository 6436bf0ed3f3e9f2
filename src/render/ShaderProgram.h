// ShaderProgram: one linked GLSL 3.30 program, with uniform locations looked up once.
#pragma once

#include <memory>
#include <string>

class ShaderProgram {
public:
    // Null with *error holding the compiler or linker log on failure.
    static std::unique_ptr<ShaderProgram> Create(const char* name, const std::string& vertex,
                                                 const std::string& fragment, std::string* error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    unsigned Id() const { return program; }
    int Uniform(const char* name) const;
    void Use() const;

private:
    ShaderProgram() = default;
    unsigned program = 0;
};
