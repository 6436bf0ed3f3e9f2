// ShaderProgram: one linked GLSL 3.30 program.
//
// With a cache directory set (SetBinaryCacheDir), a program linked once is saved as the
// driver's own binary and loaded from there on later runs, skipping compilation. Drivers that
// offer no binary format, a binary from another driver version, or an unreadable or damaged
// file all fall back to compiling from source; the cache is only ever a shortcut.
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
    // True when this program came from the binary cache rather than from source.
    bool FromCache() const { return fromCache; }

    // Empty (the default) turns the cache off.
    static void SetBinaryCacheDir(std::string dir);
    // $XDG_CACHE_HOME/carhop/shaders, else ~/.cache/carhop/shaders; empty without either.
    static std::string DefaultCacheDir();

private:
    ShaderProgram() = default;
    unsigned program = 0;
    bool fromCache = false;
};
