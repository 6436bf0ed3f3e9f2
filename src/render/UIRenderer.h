// UIRenderer: the 2D pass over the scene. Every rect, icon and glyph becomes a quad in one
// vertex buffer; one shader source does solid and rounded rects (antialiased signed-distance
// edge), the three fill methods, icon tinting and text coverage, built in four variants (text,
// plain rect, icon, part-filled rect) so that each pixel only pays for what it shows. The UI
// is one draw call per run of quads sharing a clip rectangle (a scissor rect) and a variant;
// quads wholly outside the window are dropped.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/RenderFrame.h"
#include "render/FrameStats.h"
#include "render/TextLayout.h"

class GlyphCache;
class IconAtlas;
class ShaderProgram;

class UIRenderer {
public:
    // Needs a current GL context. Null with *error set when shaders or fonts are missing.
    static std::unique_ptr<UIRenderer> Create(const std::string& fontDir, std::string* error);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Draws ui, then overlay (may be null), on top of whatever is in the framebuffer.
    // windowSize is the UI space (window pixels); drawable the framebuffer size.
    void Draw(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay,
              glm::vec2 windowSize, glm::ivec2 drawable, DrawCounters& counters);

    GlyphCache& Glyphs() { return *glyphs; }
    IconAtlas& Icons() { return *icons; }

private:
    struct Vertex;
    struct Batch;
    UIRenderer();
    void Build(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay, float pixelScale,
               DrawCounters& counters);
    void AddElement(const UIDraw& e, float pixelScale, DrawCounters& counters);
    void AddQuad(glm::vec4 rect, glm::vec4 uv, const UIDraw& e, int mode, glm::vec4 clip);
    void UploadGlyphs();
    void UploadIcons();  // cells painted since the last upload, with their mip chains
    void AllocateIconTexture(int rows);

    std::array<std::unique_ptr<ShaderProgram>, 4> programs;  // by quad kind
    std::unique_ptr<GlyphCache> glyphs;
    std::unique_ptr<IconAtlas> icons;
    TextLayout layout;
    std::vector<GlyphQuad> glyphQuads;
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    std::unordered_set<std::string> unknownIcons;  // logged once each
    unsigned vao = 0, vbo = 0, ebo = 0;
    std::size_t vboCapacity = 0;
    std::size_t quadCapacity = 0;
    unsigned iconTexture = 0, glyphTexture = 0;
    std::uint32_t uploadedGeneration = 0;
    glm::vec2 viewSize{0.0f};  // window pixels of the frame being built
    std::size_t quadsAdded = 0;
    int iconLevels = 0;
    int iconTextureRows = 0, glyphTextureRows = 0;  // texel rows allocated so far
    std::vector<std::uint8_t> mipFrom, mipTo;       // scratch for UploadIcons
};
