// UIRenderer: the 2D pass over the scene. Every rect, icon and glyph becomes a quad in one
// vertex buffer; a single shader does solid and rounded rects (antialiased signed-distance
// edge), the three fill methods, icon tinting and text coverage, so the whole UI is one draw
// call per run of elements sharing a clip rectangle (clips are scissor rects).
#pragma once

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
    const IconAtlas& Icons() const { return *icons; }

private:
    struct Vertex;
    struct Batch;
    UIRenderer();
    void Build(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay, float pixelScale,
               DrawCounters& counters);
    void AddElement(const UIDraw& e, float pixelScale, DrawCounters& counters);
    void AddQuad(glm::vec4 rect, glm::vec4 uv, const UIDraw& e, int mode, glm::vec4 clip);
    void UploadGlyphs();

    std::unique_ptr<ShaderProgram> program;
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
};
