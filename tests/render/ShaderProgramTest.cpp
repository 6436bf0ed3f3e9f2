// The shader binary cache: a program is compiled once, loaded from its saved binary after
// that, and anything wrong with the file falls back to compiling.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DriverLeaks.h"
#include "render/ShaderProgram.h"
#include "render/Window.h"

namespace {
namespace fs = std::filesystem;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }
)";
const char* kFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

class ShaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 leaves a driver already named in the environment alone, so offscreen
        // is only the default.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.hidden = true;
        options.width = 64;
        options.height = 64;
        window = IgnoringDriverLeaks([&] { return Window::Create(options, &reason); });
        // The skip ends SetUp here, yet TearDown still runs, with dir empty.
        if (!window) GTEST_SKIP() << "no GL context: " << reason;
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        // A driver may support the call and still report zero formats. Nothing could be saved
        // then, so the cache tests are skipped rather than failed.
        if (formats <= 0) GTEST_SKIP() << "this driver offers no program binaries";
        // The process id in the name keeps test processes running side by side out of each other's
        // cache.
        dir = fs::temp_directory_path() / ("carhop-shaders-" + std::to_string(getpid()));
        fs::remove_all(dir);
        ShaderProgram::SetBinaryCacheDir(dir.string());
    }
    void TearDown() override {
        // The cache directory is set on the class, not on one program, so it would outlast this
        // test unless it is cleared.
        ShaderProgram::SetBinaryCacheDir("");
        std::error_code ec;
        // With an error code passed in, a failed removal does not throw out of TearDown.
        fs::remove_all(dir, ec);
    }
    // Compiles or loads the program under one fixed name and vertex source, so the fragment text
    // is the only thing that differs between calls. A failure is recorded and null is returned,
    // which is why callers assert on the result before asking FromCache.
    std::unique_ptr<ShaderProgram> Build(const std::string& fragment = kFragment) {
        std::string error;
        auto p = IgnoringDriverLeaks(
            [&] { return ShaderProgram::Create("test", kVertex, fragment, &error); });
        EXPECT_TRUE(p) << error;
        if (p) {
            EXPECT_GE(p->Uniform("uColor"), 0) << "a usable program, uniforms and all";
        }
        return p;
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        // The directory may not exist, and iterating a missing one would throw, so that case
        // counts as no files.
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        return out;
    }

    std::unique_ptr<Window> window;
    std::string reason;
    fs::path dir;
};

TEST_F(ShaderCacheTest, CompiledOnceThenLoadedFromTheSavedBinary) {
    auto first = Build();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->FromCache());
    ASSERT_EQ(Files().size(), 1u);
    auto second = Build();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->FromCache());

    // Other sources are another program, with a file of their own.
    auto other = Build(std::string(kFragment) + "// changed\n");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->FromCache());
    EXPECT_EQ(Files().size(), 2u);
}

TEST_F(ShaderCacheTest, DamagedOrEmptyFilesAreCompiledAndRewritten) {
    ASSERT_TRUE(Build());
    ASSERT_EQ(Files().size(), 1u);
    const fs::path file = Files()[0];
    // Three kinds of damage: nothing at all, 2 bytes, and 4096 bytes of one repeated value.
    for (const std::string& junk : {std::string(), std::string("xx"), std::string(4096, '\x5a')}) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the junk is on disk before Build looks for it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << junk;
        auto p = Build();
        ASSERT_TRUE(p) << junk.size() << " bytes of junk";
        EXPECT_FALSE(p->FromCache());
        auto again = Build();
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->FromCache()) << "the rebuilt binary was saved";
    }
}

TEST_F(ShaderCacheTest, NoDirectoryNoFiles) {
    // Takes back the directory SetUp chose. The member dir still names it, so Files() below checks
    // that nothing was written there.
    ShaderProgram::SetBinaryCacheDir("");
    auto p = Build();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->FromCache());
    EXPECT_TRUE(Files().empty());
}
}  // namespace
