/*
 * Turns lists of UI elements into quads in one vertex buffer and draws them in list order, overlay
 * last, joining neighbours that share a clip and a shader variant. Draw runs the frame: Build
 * sends each element through AddElement to AddQuad, then the changed atlas parts and the buffers
 * are uploaded and the batches drawn. Laying out text can bake new glyphs, so texture uploads have
 * to follow Build. Texture coordinates stay fractions of the full atlas, and a uniform corrects
 * them for the shorter texture. Creating, drawing and destroying all need the GL context current.
 */
#include "render/UIRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "render/GlyphCache.h"
#include "render/IconAtlas.h"
#include "render/ShaderProgram.h"

namespace {
// Sent to the shader as a float in the rect attribute's w, where the filled variant tests for 1 to
// sample the icons; changing kIcon means changing the shader too.
enum Mode { kSolid = 0, kIcon = 1, kText = 2 };

// The attribute locations must match the order of the attrs table in Create. rect and fill are
// equal at all four corners and so are passed flat, while local is interpolated to give each
// fragment its offset from the quad's centre.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aRect;
layout(location = 5) in vec4 aFill;
uniform mat4 uProjection;
// The atlas textures hold only their rows in use so far; texture coordinates are fractions of
// the whole atlas, and this scales them to the texture as it is now.
uniform vec2 uUvScale;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vRect;
flat out vec4 vFill;
void main() {
    vUv = aUv * uUvScale;
    vLocal = aLocal;
    vColor = aColor;
    vRect = aRect;
    vFill = aFill;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Distances are in window pixels; uPixelScale turns them into framebuffer pixels so the
// antialiased edge is one real pixel wide on any screen.
// Built once per UI_KIND (see Kind): a CPU rasteriser runs every branch of a shader for every
// pixel, so plain rects must not pay for the radial fill's trigonometry nor texts for the
// rounded-box distance.
const char* kFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
flat in vec4 vRect;   // half width, half height, corner radius, mode
flat in vec4 vFill;   // method, amount, origin, clockwise
uniform sampler2D uIcons;
uniform sampler2D uGlyphs;
uniform float uPixelScale;
out vec4 fragColor;
const float kTau = 6.28318530718;

float BoxDistance(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

float RayDistance(vec2 p, vec2 dir) {
    float t = dot(p, dir);
    return t > 0.0 ? abs(p.x * dir.y - p.y * dir.x) : length(p);
}

float FillCoverage(vec2 p, vec2 halfSize) {
    int method = int(vFill.x + 0.5);
    float amount = vFill.y;
    int origin = int(vFill.z + 0.5);
    bool clockwise = vFill.w > 0.5;
    if (method == 0 || amount >= 1.0) return 1.0;
    if (amount <= 0.0) return 0.0;
    float inside;  // signed distance to the fill edge, positive in the filled part
    if (method == 1) {
        float from = origin == 1 ? halfSize.x - p.x : p.x + halfSize.x;
        inside = amount * 2.0 * halfSize.x - from;
    } else if (method == 2) {
        float from = origin == 1 ? p.y + halfSize.y : halfSize.y - p.y;
        inside = amount * 2.0 * halfSize.y - from;
    } else {
        // y points down, so growing atan2 angles turn clockwise on screen.
        vec2 start = origin == 0 ? vec2(0.0, 1.0) : origin == 1 ? vec2(1.0, 0.0)
                   : origin == 2 ? vec2(0.0, -1.0) : vec2(-1.0, 0.0);
        float startAngle = atan(start.y, start.x);
        float a = atan(p.y, p.x) - startAngle;
        if (!clockwise) a = -a;
        a = mod(a, kTau);
        float sweep = amount * kTau;
        float endAngle = startAngle + (clockwise ? sweep : -sweep);
        float d = min(RayDistance(p, start), RayDistance(p, vec2(cos(endAngle), sin(endAngle))));
        inside = a <= sweep ? d : -d;
    }
    return clamp(inside * uPixelScale + 0.5, 0.0, 1.0);
}

void main() {
    vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
#if UI_KIND == 0
    fragColor = tint * texture(uGlyphs, vUv).r;
#else
    vec2 halfSize = vRect.xy;
    float radius = min(vRect.z, min(halfSize.x, halfSize.y));
    float coverage = clamp(0.5 - BoxDistance(vLocal, halfSize, radius) * uPixelScale, 0.0, 1.0);
#if UI_KIND == 3
    coverage *= FillCoverage(vLocal, halfSize);
    int mode = int(vRect.w + 0.5);
    vec4 base = mode == 1 ? texture(uIcons, vUv) : vec4(1.0);
#elif UI_KIND == 2
    vec4 base = texture(uIcons, vUv);
#else
    vec4 base = vec4(1.0);
#endif
    fragColor = base * tint * coverage;
#endif
}
)";

// Which fragment shader variant a quad needs; quads in a row with the same one share a call.
enum Kind { kTextKind = 0, kSolidKind = 1, kIconKind = 2, kFilledKind = 3, kKindCount = 4 };

// GLSL wants #version ahead of any other directive, so it is added here and kFragment carries
// none. Kind 3 picks icon or plain by mode at run time; the other kinds settle that at compile
// time.
std::string Fragment(int kind) {
    return "#version 330 core\n#define UI_KIND " + std::to_string(kind) + "\n" + kFragment;
}

// Any negative width means unclipped, whatever the other numbers say. Real clips are compared
// exactly; a tiny difference costs only an extra draw call.
bool SameClip(glm::vec4 a, glm::vec4 b) {
    if (a.z < 0.0f && b.z < 0.0f) return true;
    return a == b;
}
}  // namespace

struct UIRenderer::Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec2 local;
    glm::vec4 color;
    glm::vec4 rect;
    glm::vec4 fill;
};

// A run of neighbouring quads that one draw call can cover. Quads are not sorted to make runs
// longer, because blending depends on order: later elements must land on top.
struct UIRenderer::Batch {
    glm::vec4 clip;  // width < 0: none
    std::size_t firstQuad;
    std::size_t quadCount;
    int kind;
};

UIRenderer::UIRenderer() = default;

// Create can give up half way, so a name may still be 0 and is then skipped. The context that made
// the objects must be current here.
UIRenderer::~UIRenderer() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ebo) glDeleteBuffers(1, &ebo);
    if (iconTexture) glDeleteTextures(1, &iconTexture);
    if (glyphTexture) glDeleteTextures(1, &glyphTexture);
}

// The early returns hand back null and let the destructor clean up the partly built renderer.
// Fonts are loaded first, before this function makes any GL object.
std::unique_ptr<UIRenderer> UIRenderer::Create(const std::string& fontDir, std::string* error) {
    std::unique_ptr<UIRenderer> r(new UIRenderer());
    r->glyphs = GlyphCache::Load(fontDir, error);
    if (!r->glyphs) return nullptr;
    for (int k = 0; k < kKindCount; ++k) {
        r->programs[static_cast<std::size_t>(k)] =
            ShaderProgram::Create("ui", kVertex, Fragment(k), error);
        if (!r->programs[static_cast<std::size_t>(k)]) return nullptr;
    }
    r->icons = std::make_unique<IconAtlas>();

    glGenTextures(1, &r->iconTexture);
    r->UploadIcons();
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenTextures(1, &r->glyphTexture);  // sized when the first glyphs are baked
    r->uploadedGeneration = r->glyphs->Generation();

    glGenVertexArrays(1, &r->vao);
    // The VAO records the element buffer and, at each glVertexAttribPointer, the array buffer
    // bound at that moment, so it is bound first and both buffers before the loop.
    glBindVertexArray(r->vao);
    glGenBuffers(1, &r->vbo);
    glGenBuffers(1, &r->ebo);
    glBindBuffer(GL_ARRAY_BUFFER, r->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ebo);
    struct Attr {
        GLint size;
        std::size_t offset;
    };
    const Attr attrs[] = {{2, offsetof(Vertex, position)}, {2, offsetof(Vertex, uv)},
                          {2, offsetof(Vertex, local)},    {4, offsetof(Vertex, color)},
                          {4, offsetof(Vertex, rect)},     {4, offsetof(Vertex, fill)}};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attrs[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(attrs[i].offset));
    }
    glBindVertexArray(0);
    return r;
}

// Appends four vertices and extends the last batch or opens a new one. rect is x, y, width, height
// in window pixels, while uv is left, top, right, bottom.
void UIRenderer::AddQuad(glm::vec4 rect, glm::vec4 uv, const UIDraw& e, int mode, glm::vec4 clip) {
    // Outside the window nothing of it can show.
    if (rect.x >= viewSize.x || rect.y >= viewSize.y || rect.x + rect.z <= 0.0f ||
        rect.y + rect.w <= 0.0f)
        return;
    glm::vec4 fill(0.0f, 1.0f, 0.0f, 1.0f);
    int kind = kTextKind;
    if (mode != kText) {
        // When a fill method is set, AddElement has already dropped NaN and amounts of zero or
        // less, so this test catches positive infinity and treats it as full.
        fill = {static_cast<float>(e.fill), std::isfinite(e.fillAmount) ? e.fillAmount : 1.0f,
                static_cast<float>(e.fillOrigin), e.fillClockwise ? 1.0f : 0.0f};
        // Only a partial fill pays for the fill shader; an amount of 1 with any method uses the
        // cheaper solid or icon variant.
        const bool partFilled = e.fill != FillMethod::None && fill.y < 1.0f;
        kind = partFilled ? kFilledKind : mode == kIcon ? kIconKind : kSolidKind;
    }
    // The first quad is counted before the vertices are pushed: with 40 stored, the new batch
    // starts at quad 10 and its count grows from 0.
    if (batches.empty() || !SameClip(batches.back().clip, clip) || batches.back().kind != kind)
        batches.push_back({clip, vertices.size() / 4, 0, kind});
    ++batches.back().quadCount;
    ++quadsAdded;

    const glm::vec2 half(0.5f * rect.z, 0.5f * rect.w);
    const glm::vec4 info(half, std::max(e.cornerRadius, 0.0f), static_cast<float>(mode));
    const glm::vec4 color = glm::clamp(e.color, 0.0f, 1.0f);
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks right and bit 1 picks bottom, giving top left, top right, bottom left,
        // bottom right. The index pattern in Draw depends on this order.
        const float fx = static_cast<float>(k & 1), fy = static_cast<float>(k >> 1);
        Vertex v;
        v.position = {rect.x + fx * rect.z, rect.y + fy * rect.w};
        v.uv = {uv.x + fx * (uv.z - uv.x), uv.y + fy * (uv.w - uv.y)};
        v.local = {(fx - 0.5f) * rect.z, (fy - 0.5f) * rect.w};
        v.color = color;
        v.rect = info;
        v.fill = fill;
        vertices.push_back(v);
    }
}

// Drops what cannot show before paying for lookups or layout. A rect gives at most one quad, a
// text one per visible glyph, and the element is counted only if AddQuad kept at least one.
void UIRenderer::AddElement(const UIDraw& e, float pixelScale, DrawCounters& counters) {
    if (!(e.color.a > 0.0f)) return;
    glm::vec4 clip = e.clip;
    if (clip.z >= 0.0f && (clip.z == 0.0f || clip.w <= 0.0f)) return;  // clipped away
    if (clip.z < 0.0f) clip = glm::vec4(0.0f, 0.0f, -1.0f, -1.0f);

    if (e.kind == UIDrawKind::Rect) {
        if (!(e.rect.z > 0.0f && e.rect.w > 0.0f)) return;
        if (e.fill != FillMethod::None && !(e.fillAmount > 0.0f)) return;
        if (clip.z > 0.0f && (e.rect.x >= clip.x + clip.z || e.rect.y >= clip.y + clip.w ||
                              e.rect.x + e.rect.z <= clip.x || e.rect.y + e.rect.w <= clip.y))
            return;
        glm::vec4 uv(0.0f);
        int mode = kSolid;
        if (!e.icon.empty()) {
            mode = kIcon;
            if (!icons->Find(e.icon, uv)) {
                uv = icons->MissingUv();
                // insert reports whether the name is new, so a missing icon is logged once and not
                // every frame.
                if (unknownIcons.insert(e.icon).second)
                    Log::Warning(
                        fmt::format("ui: no icon named '{}', drawing a plain square", e.icon));
            }
        }
        const std::size_t before = quadsAdded;
        AddQuad(e.rect, uv, e, mode, clip);
        if (quadsAdded > before) ++counters.uiElements;
        return;
    }
    if (e.text.empty()) return;
    if (e.rect.x >= viewSize.x || e.rect.y >= viewSize.y || e.rect.x + e.rect.z <= 0.0f ||
        e.rect.y + e.rect.w <= 0.0f) {
        // Unwrapped text may spill out of its rect, so only a rect far outside is skipped
        // before laying it out; the glyphs are culled one by one below.
        if (e.wrap || e.rect.y >= viewSize.y || e.rect.y + e.rect.w <= 0.0f) return;
    }
    glyphQuads.clear();
    layout.Layout(*glyphs, e, pixelScale, glyphQuads);
    const std::size_t before = quadsAdded;
    for (const GlyphQuad& q : glyphQuads) AddQuad(q.rect, q.uv, e, kText, clip);
    if (quadsAdded > before) ++counters.uiElements;
}

// Starts from empty lists, so Draw can run it twice. The overlay is added second and therefore
// lies on top.
void UIRenderer::Build(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay,
                       float pixelScale, DrawCounters& counters) {
    vertices.clear();
    batches.clear();
    quadsAdded = 0;
    for (const UIDraw& e : ui) AddElement(e, pixelScale, counters);
    if (overlay)
        for (const UIDraw& e : *overlay) AddElement(e, pixelScale, counters);
}

namespace {
// Texture rows for an atlas whose top `used` rows hold something: the next power of two from
// `least` up, so a growing atlas is reallocated a few times at most, and never past `most`.
int TextureRows(int used, int least, int most) {
    // For 300 used rows and a least of 64 this goes 64, 128, 256, 512. The final min matters when
    // doubling overshoots most.
    int rows = least;
    while (rows < used && rows < most) rows *= 2;
    return std::min(rows, most);
}
}  // namespace

// Replaces the storage of every level, so the old contents are lost and UploadIcons must send all
// painted cells again. Leaves iconTexture and the default framebuffer bound.
void UIRenderer::AllocateIconTexture(int rows) {
    glBindTexture(GL_TEXTURE_2D, iconTexture);
    // Mip levels stop where a cell is one texel, so each cell's chain is its own. Filtering at a
    // cell's edge reads a little of its neighbour, so every level starts out clear, cleared by
    // the driver rather than uploaded from a buffer of zeros.
    int levels = 0;
    // Counts halvings: a cell of 64 gives 6, and on level 6 it is one texel.
    for (int c = icons->CellSize(); c > 1; c /= 2) ++levels;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Allocating with null data leaves the texels undefined, so each level is attached and cleared
    // straight after. glClear obeys the scissor test, which Draw switches off when it finishes.
    for (int level = 0; level <= levels; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, std::max(icons->Width() >> level, 1),
                     std::max(rows >> level, 1), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, iconTexture,
                               level);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The default maximum level expects a chain down to 1x1 for the whole atlas; without this
    // limit the texture would be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    iconLevels = levels;
    iconTextureRows = rows;
}

// Builds the mip levels on the CPU cell by cell, so no icon's colour leaks into its neighbour's
// smaller levels. Normally only dirty cells are sent, but all used rows after the texture has
// grown.
void UIRenderer::UploadIcons() {
    if (icons->DirtyCells().empty()) return;
    const int cell = icons->CellSize();
    const int width = icons->Width();
    // A texture with room for every icon costs several megabytes that a run mostly leaves
    // empty (a software driver keeps all of it in memory): it grows with the cells painted.
    std::vector<int> everyCell;
    const std::vector<int>* upload = &icons->DirtyCells();
    if (icons->UsedHeight() > iconTextureRows) {
        AllocateIconTexture(TextureRows(icons->UsedHeight(), cell, icons->Height()));
        for (int y = 0; y < icons->UsedHeight(); y += cell)
            for (int x = 0; x < width; x += cell)
                everyCell.push_back((y / cell) * IconAtlas::kColumns + x / cell);
        upload = &everyCell;
    }
    const std::uint8_t* atlas = icons->Pixels().data();
    glBindTexture(GL_TEXTURE_2D, iconTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int index : *upload) {
        const glm::ivec2 o = icons->CellOrigin(index);
        // Each smaller level averages 2x2 texels of the one above (premultiplied, so edges keep
        // their colour), the box filter glGenerateMipmap would use but only over this cell.
        const std::size_t cellBytes = static_cast<std::size_t>(cell) * cell * 4;
        mipFrom.resize(cellBytes);
        for (int y = 0; y < cell; ++y)
            std::copy_n(atlas + ((static_cast<std::size_t>(o.y + y)) * width + o.x) * 4,
                        static_cast<std::size_t>(cell) * 4,
                        mipFrom.begin() + static_cast<std::ptrdiff_t>(y) * cell * 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, o.x, o.y, cell, cell, GL_RGBA, GL_UNSIGNED_BYTE,
                        mipFrom.data());
        int size = cell;
        for (int level = 1; level <= iconLevels; ++level) {
            const int half = size / 2;
            mipTo.resize(static_cast<std::size_t>(half) * half * 4);
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x)
                    for (int c = 0; c < 4; ++c) {
                        auto at = [&](int sx, int sy) {
                            return static_cast<int>(
                                mipFrom[(static_cast<std::size_t>(sy) * size + sx) * 4 + c]);
                        };
                        const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                        at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                        // Adding 2 rounds to nearest: 1 + 2 + 2 + 2 = 7 gives 9 / 4 = 2, where
                        // plain division would give 1.
                        mipTo[(static_cast<std::size_t>(y) * half + x) * 4 + c] =
                            static_cast<std::uint8_t>((sum + 2) / 4);
                    }
            glTexSubImage2D(GL_TEXTURE_2D, level, o.x >> level, o.y >> level, half, half, GL_RGBA,
                            GL_UNSIGNED_BYTE, mipTo.data());
            // The level just made becomes the source of the next one, without copying.
            std::swap(mipFrom, mipTo);
            size = half;
        }
    }
    // Cleared last, because upload may point at the dirty list throughout the loop.
    icons->ClearDirty();
}

void UIRenderer::UploadGlyphs() {
    if (glyphs->DirtyEnd() <= glyphs->DirtyBegin()) return;
    const int size = glyphs->AtlasSize();
    int begin = glyphs->DirtyBegin();
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    if (glyphs->DirtyEnd() > glyphTextureRows) {
        // Like the icons' texture, this one holds only the rows baked so far; everything
        // above DirtyEnd() is re-sent into the taller texture.
        glyphTextureRows = TextureRows(glyphs->DirtyEnd(), 256, size);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, glyphTextureRows, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        begin = 0;
    }
    const int rows = glyphs->DirtyEnd() - begin;
    // Glyph rows have one byte per pixel, so the default alignment of 4 would assume padding
    // whenever the atlas width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, 0, begin, size, rows, GL_RED, GL_UNSIGNED_BYTE,
        glyphs->AtlasPixels() + static_cast<std::size_t>(begin) * static_cast<std::size_t>(size));
    glyphs->MarkUploaded();
    uploadedGeneration = glyphs->Generation();
}

// Blending and scissoring are switched off again at the end, but depth testing and face culling
// stay disabled, so a caller that needs them must enable them itself.
void UIRenderer::Draw(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay,
                      glm::vec2 windowSize, glm::ivec2 drawable, DrawCounters& counters) {
    if (drawable.x <= 0 || drawable.y <= 0) return;
    if (!(windowSize.x > 0.0f && windowSize.y > 0.0f)) windowSize = glm::vec2(drawable);
    const float pixelScale = static_cast<float>(drawable.x) / windowSize.x;

    // A glyph atlas that filled up and was wiped mid-build leaves earlier quads pointing at
    // glyphs that are gone; building once more re-bakes them into the fresh atlas.
    const std::uint32_t generation = glyphs->Generation();
    // The first Build has already counted its elements; without going back to this copy, a rebuild
    // would count them twice.
    const DrawCounters before = counters;
    // AddElement and AddQuad cull against this, so it is set before Build.
    viewSize = windowSize;
    Build(ui, overlay, pixelScale, counters);
    if (glyphs->Generation() != generation) {
        counters = before;
        Build(ui, overlay, pixelScale, counters);
    }
    if (vertices.empty()) return;
    // Both uploads may enlarge their texture, so they run before uUvScale is worked out from the
    // row counts.
    UploadGlyphs();
    UploadIcons();

    const std::size_t quads = vertices.size() / 4;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const std::size_t bytes = vertices.size() * sizeof(Vertex);
    // Grows to at least double, so a slowly growing UI does not reallocate every frame. A smaller
    // frame just overwrites the front of the buffer.
    if (bytes > vboCapacity) {
        vboCapacity = std::max(bytes, 2 * vboCapacity);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    // The indices do not depend on what the quads hold, so they are written only when the capacity
    // grows. They go to the VAO's element buffer, which is why the VAO is bound above.
    if (quads > quadCapacity) {
        quadCapacity = std::max(quads, 2 * quadCapacity);
        std::vector<std::uint32_t> indices;
        indices.reserve(quadCapacity * 6);
        for (std::uint32_t q = 0; q < quadCapacity; ++q) {
            const std::uint32_t b = q * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }

    glViewport(0, 0, drawable.x, drawable.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // everything is premultiplied
    // Bottom and top are passed as height and 0, so y runs downwards as in the UI's coordinates.
    const glm::mat4 projection = glm::ortho(0.0f, windowSize.x, windowSize.y, 0.0f);
    for (int k = 0; k < kKindCount; ++k) {
        const ShaderProgram& program = *programs[static_cast<std::size_t>(k)];
        program.Use();
        glUniformMatrix4fv(program.Uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
        glUniform1f(program.Uniform("uPixelScale"), pixelScale);
        glUniform1i(program.Uniform("uIcons"), 0);
        glUniform1i(program.Uniform("uGlyphs"), 1);
        // Only the text variant samples the glyphs; the others, where they sample, the icons.
        const int rows = k == kTextKind ? glyphTextureRows : iconTextureRows;
        const int whole = k == kTextKind ? glyphs->AtlasSize() : icons->Height();
        // With a 2048 row atlas and a 512 row texture the factor is 4: coordinate 0.125 means row
        // 256, which is 0.5 of the texture.
        glUniform2f(program.Uniform("uUvScale"), 1.0f,
                    rows > 0 ? static_cast<float>(whole) / static_cast<float>(rows) : 1.0f);
    }
    // Each variant samples only what it needs, so an unused unit stays unbound for it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, iconTexture);

    int current = -1;
    for (const Batch& b : batches) {
        // Starting from -1 makes the first batch bind its program; after that it is switched only
        // when the kind changes.
        if (b.kind != current) {
            programs[static_cast<std::size_t>(b.kind)]->Use();
            current = b.kind;
        }
        if (b.clip.z < 0.0f) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            const float sy = static_cast<float>(drawable.y) / windowSize.y;
            // Edges are rounded, not sizes, so two clips that touch in window pixels share the
            // same edge in the framebuffer.
            const int x0 = static_cast<int>(std::lround(b.clip.x * pixelScale));
            const int x1 = static_cast<int>(std::lround((b.clip.x + b.clip.z) * pixelScale));
            const int y0 = static_cast<int>(std::lround(b.clip.y * sy));
            const int y1 = static_cast<int>(std::lround((b.clip.y + b.clip.w) * sy));
            glEnable(GL_SCISSOR_TEST);
            // glScissor counts y from the bottom: on a drawable 1440 high at scale 2, a clip at y
            // 100 with height 50 has y1 = 300 and starts at 1140. The max keeps out negative
            // sizes, which GL rejects.
            glScissor(x0, drawable.y - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        }
        // The offset is in bytes: a batch from quad 10 starts at 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(std::uint32_t)));
        ++counters.drawCalls;
        counters.triangles += static_cast<std::int64_t>(b.quadCount * 2);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
}
