/*
 * Builds GL programs from vertex and fragment source, and can keep the linked binaries on disk so
 * that later runs skip compiling. Create hashes the sources and driver strings into a file path
 * and tries that file first; if the driver refuses it, Create compiles, links and saves a fresh
 * binary over it. The cache directory is the one piece of shared state: while it is empty, Create
 * neither reads nor writes files, so it has to be set before the first Create that should use it.
 * A GL context must be current for everything except choosing the directory.
 */
#include "render/ShaderProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {
std::string& CacheDir() {
    static std::string dir;
    return dir;
}

// glGetString can return null, and building a std::string from null is undefined, so null becomes
// an empty string.
std::string GlString(GLenum what) {
    const char* s = reinterpret_cast<const char*>(glGetString(what));
    return s ? s : "";
}

// The file a program's binary lives in: named after everything that makes a binary usable,
// the sources and the exact driver.
std::string CachePath(const char* name, const std::string& vertex, const std::string& fragment) {
    // 64-bit FNV-1a: xor in a byte, then multiply, letting the product wrap. Changing the hash or
    // the order of the mix calls only orphans existing files, as their names no longer match.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xff;  // keeps "ab"+"c" apart from "a"+"bc"
        h *= 1099511628211ull;
    };
    mix(vertex);
    mix(fragment);
    mix(GlString(GL_VENDOR));
    mix(GlString(GL_RENDERER));
    mix(GlString(GL_VERSION));
    // Zero-padded to 16 hex digits, so a hash of 0x1f ends the name in fourteen zeros and 1f.
    return fmt::format("{}/{}-{:016x}.bin", CacheDir(), name, h);
}

// A driver may offer the binary calls yet report zero formats; then nothing could be saved or
// loaded. formats starts at 0 so a failed query also counts as unsupported.
bool BinariesSupported() {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// File layout: the binary format (4 bytes, native order), then the driver's bytes.
bool LoadBinary(GLuint program, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A file of 4 bytes or fewer has no driver data after the format, so it counts as a miss.
    if (bytes.size() <= sizeof(std::uint32_t)) return false;
    std::uint32_t format = 0;
    std::copy_n(bytes.data(), sizeof format, reinterpret_cast<char*>(&format));
    glProgramBinary(program, format, bytes.data() + sizeof format,
                    static_cast<GLsizei>(bytes.size() - sizeof format));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        while (glGetError() != GL_NO_ERROR) {
        }  // a refused binary must not look like the next call's error
    return ok != 0;
}

// Best effort: each failure just returns, leaving the program usable and the next run to compile
// again.
void SaveBinary(GLuint program, const std::string& path) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    // The driver writes from byte 4 on and the format fills the gap: a length of 1000 gives a
    // 1004-byte buffer. Only the bytes reported as written reach the file.
    std::vector<char> bytes(sizeof(std::uint32_t) + static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof(std::uint32_t));
    if (written <= 0) return;
    const auto format32 = static_cast<std::uint32_t>(format);
    std::copy_n(reinterpret_cast<const char*>(&format32), sizeof format32, bytes.data());
    std::error_code ec;
    // The error is not checked here: without the directory the open below fails, and the stream
    // test catches that.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written aside and renamed, so a second copy of the game never reads half a file.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(sizeof(std::uint32_t) +
                                                             static_cast<std::size_t>(written)));
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    // Replaces an older binary at the same path in one step. If it fails, the temporary file is
    // removed so none pile up.
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
}
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an absent log reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}

// Returns 0 on failure, with the shader already deleted and log filled; on success the caller owns
// the shader.
GLuint Compile(GLenum type, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Create(const char* name, const std::string& vertex,
                                                     const std::string& fragment,
                                                     std::string* error) {
    const bool cached = !CacheDir().empty() && BinariesSupported();
    const std::string path = cached ? CachePath(name, vertex, fragment) : std::string();
    if (cached) {
        // On a miss p's destructor deletes this program, and the compile path starts with a new
        // one.
        std::unique_ptr<ShaderProgram> p(new ShaderProgram());
        p->program = glCreateProgram();
        if (LoadBinary(p->program, path)) {
            p->fromCache = true;
            return p;
        }
        // Stale or damaged: compile below and write a fresh one.
    }
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    if (!vs) {
        if (error) *error = fmt::format("{} vertex shader: {}", name, log);
        return nullptr;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        if (error) *error = fmt::format("{} fragment shader: {}", name, log);
        return nullptr;
    }
    std::unique_ptr<ShaderProgram> p(new ShaderProgram());
    p->program = glCreateProgram();
    glAttachShader(p->program, vs);
    glAttachShader(p->program, fs);
    // The hint takes effect at the next link, so it must come before glLinkProgram.
    if (cached) glProgramParameteri(p->program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p->program);
    // Still attached, the shaders are only marked for deletion and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p->program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = fmt::format("{} program: {}", name, InfoLog(p->program, true));
        return nullptr;
    }
    if (cached) SaveBinary(p->program, path);
    return p;
}

void ShaderProgram::SetBinaryCacheDir(std::string dir) {
    CacheDir() = std::move(dir);
}

// A variable set to an empty string counts as unset. With neither set the result is empty, which
// keeps caching off if passed to SetBinaryCacheDir.
std::string ShaderProgram::DefaultCacheDir() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return std::string(x) + "/carhop/shaders";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.cache/carhop/shaders";
    return {};
}

ShaderProgram::~ShaderProgram() {
    if (program) glDeleteProgram(program);
}

// Asks the driver on every call. A name that is not an active uniform gives -1, which glUniform
// calls silently ignore.
int ShaderProgram::Uniform(const char* name) const {
    return glGetUniformLocation(program, name);
}

void ShaderProgram::Use() const {
    glUseProgram(program);
}
