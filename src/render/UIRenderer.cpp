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
enum Mode { kSolid = 0, kIcon = 1, kText = 2 };

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aRect;
layout(location = 5) in vec4 aFill;
uniform mat4 uProjection;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vRect;
flat out vec4 vFill;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vRect = aRect;
    vFill = aFill;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Distances are in window pixels; uPixelScale turns them into framebuffer pixels so the
// antialiased edge is one real pixel wide on any screen.
const char* kFragment = R"(#version 330 core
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
    int mode = int(vRect.w + 0.5);
    vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
    if (mode == 2) {
        fragColor = tint * texture(uGlyphs, vUv).r;
        return;
    }
    vec2 halfSize = vRect.xy;
    float radius = min(vRect.z, min(halfSize.x, halfSize.y));
    float edge = clamp(0.5 - BoxDistance(vLocal, halfSize, radius) * uPixelScale, 0.0, 1.0);
    float coverage = edge * FillCoverage(vLocal, halfSize);
    vec4 base = mode == 1 ? texture(uIcons, vUv) : vec4(1.0);
    fragColor = base * tint * coverage;
}
)";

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

struct UIRenderer::Batch {
    glm::vec4 clip;  // width < 0: none
    std::size_t firstQuad;
    std::size_t quadCount;
};

UIRenderer::UIRenderer() = default;

UIRenderer::~UIRenderer() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ebo) glDeleteBuffers(1, &ebo);
    if (iconTexture) glDeleteTextures(1, &iconTexture);
    if (glyphTexture) glDeleteTextures(1, &glyphTexture);
}

std::unique_ptr<UIRenderer> UIRenderer::Create(const std::string& fontDir, std::string* error) {
    std::unique_ptr<UIRenderer> r(new UIRenderer());
    r->glyphs = GlyphCache::Load(fontDir, error);
    if (!r->glyphs) return nullptr;
    r->program = ShaderProgram::Create("ui", kVertex, kFragment, error);
    if (!r->program) return nullptr;
    r->icons = std::make_unique<IconAtlas>();

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &r->iconTexture);
    glBindTexture(GL_TEXTURE_2D, r->iconTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r->icons->Width(), r->icons->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, r->icons->Pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const int size = r->glyphs->AtlasSize();
    glGenTextures(1, &r->glyphTexture);
    glBindTexture(GL_TEXTURE_2D, r->glyphTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 r->glyphs->AtlasPixels().data());
    r->glyphs->MarkUploaded();
    r->uploadedGeneration = r->glyphs->Generation();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenVertexArrays(1, &r->vao);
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

void UIRenderer::AddQuad(glm::vec4 rect, glm::vec4 uv, const UIDraw& e, int mode, glm::vec4 clip) {
    if (batches.empty() || !SameClip(batches.back().clip, clip))
        batches.push_back({clip, vertices.size() / 4, 0});
    ++batches.back().quadCount;

    const glm::vec2 half(0.5f * rect.z, 0.5f * rect.w);
    const glm::vec4 info(half, std::max(e.cornerRadius, 0.0f), static_cast<float>(mode));
    glm::vec4 fill(0.0f, 1.0f, 0.0f, 1.0f);
    if (mode != kText) {
        fill = {static_cast<float>(e.fill), std::isfinite(e.fillAmount) ? e.fillAmount : 1.0f,
                static_cast<float>(e.fillOrigin), e.fillClockwise ? 1.0f : 0.0f};
    }
    const glm::vec4 color = glm::clamp(e.color, 0.0f, 1.0f);
    for (int k = 0; k < 4; ++k) {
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
                if (unknownIcons.insert(e.icon).second)
                    Log::Warning(
                        fmt::format("ui: no icon named '{}', drawing a plain square", e.icon));
            }
        }
        AddQuad(e.rect, uv, e, mode, clip);
        ++counters.uiElements;
        return;
    }
    if (e.text.empty()) return;
    glyphQuads.clear();
    layout.Layout(*glyphs, e, pixelScale, glyphQuads);
    for (const GlyphQuad& q : glyphQuads) AddQuad(q.rect, q.uv, e, kText, clip);
    ++counters.uiElements;
}

void UIRenderer::Build(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay,
                       float pixelScale, DrawCounters& counters) {
    vertices.clear();
    batches.clear();
    for (const UIDraw& e : ui) AddElement(e, pixelScale, counters);
    if (overlay)
        for (const UIDraw& e : *overlay) AddElement(e, pixelScale, counters);
}

void UIRenderer::UploadGlyphs() {
    if (glyphs->DirtyEnd() <= glyphs->DirtyBegin()) return;
    const int size = glyphs->AtlasSize();
    const int begin = glyphs->DirtyBegin();
    const int rows = glyphs->DirtyEnd() - begin;
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, begin, size, rows, GL_RED, GL_UNSIGNED_BYTE,
                    glyphs->AtlasPixels().data() +
                        static_cast<std::size_t>(begin) * static_cast<std::size_t>(size));
    glyphs->MarkUploaded();
    uploadedGeneration = glyphs->Generation();
}

void UIRenderer::Draw(const std::vector<UIDraw>& ui, const std::vector<UIDraw>* overlay,
                      glm::vec2 windowSize, glm::ivec2 drawable, DrawCounters& counters) {
    if (drawable.x <= 0 || drawable.y <= 0) return;
    if (!(windowSize.x > 0.0f && windowSize.y > 0.0f)) windowSize = glm::vec2(drawable);
    const float pixelScale = static_cast<float>(drawable.x) / windowSize.x;

    // A glyph atlas that filled up and was wiped mid-build leaves earlier quads pointing at
    // glyphs that are gone; building once more re-bakes them into the fresh atlas.
    const std::uint32_t generation = glyphs->Generation();
    const DrawCounters before = counters;
    Build(ui, overlay, pixelScale, counters);
    if (glyphs->Generation() != generation) {
        counters = before;
        Build(ui, overlay, pixelScale, counters);
    }
    if (vertices.empty()) return;
    UploadGlyphs();

    const std::size_t quads = vertices.size() / 4;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const std::size_t bytes = vertices.size() * sizeof(Vertex);
    if (bytes > vboCapacity) {
        vboCapacity = std::max(bytes, 2 * vboCapacity);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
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
    program->Use();
    const glm::mat4 projection = glm::ortho(0.0f, windowSize.x, windowSize.y, 0.0f);
    glUniformMatrix4fv(program->Uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1f(program->Uniform("uPixelScale"), pixelScale);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, iconTexture);
    glUniform1i(program->Uniform("uIcons"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glUniform1i(program->Uniform("uGlyphs"), 1);

    for (const Batch& b : batches) {
        if (b.clip.z < 0.0f) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            const float sy = static_cast<float>(drawable.y) / windowSize.y;
            const int x0 = static_cast<int>(std::lround(b.clip.x * pixelScale));
            const int x1 = static_cast<int>(std::lround((b.clip.x + b.clip.z) * pixelScale));
            const int y0 = static_cast<int>(std::lround(b.clip.y * sy));
            const int y1 = static_cast<int>(std::lround((b.clip.y + b.clip.w) * sy));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, drawable.y - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        }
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
