// GlyphCache: the two UI fonts (regular and bold) rasterised with stb_truetype into one shared
// 8-bit coverage atlas, glyph by glyph as text first needs them.
//
// Glyphs are baked per size bucket (a fixed list of pixel sizes) so that a font size animating
// from 30 to 34 pixels does not bake five copies; text is drawn from the nearest bucket at or
// above its size and scaled down a little. When the atlas fills up it is wiped and refilled
// (Generation() changes), which only costs a re-bake of what is on screen.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

struct GlyphInfo {
    glm::vec4 uv{0.0f};      // u0, v0, u1, v1 in the atlas (v down)
    glm::vec2 offset{0.0f};  // top-left of the bitmap from the pen on the baseline, bucket px
    glm::vec2 size{0.0f};    // bitmap size, bucket px; zero for blanks
    float advance = 0.0f;    // bucket px
    int glyphIndex = 0;
};

struct FontMetrics {
    float ascent = 0.0f;   // bucket px above the baseline (positive)
    float descent = 0.0f;  // bucket px below the baseline (negative)
    float lineGap = 0.0f;
    float LineHeight() const { return ascent - descent + lineGap; }
};

class GlyphCache {
public:
    static constexpr int kAtlasSize = 2048;

    // Loads DejaVuSans.ttf and DejaVuSans-Bold.ttf from fontDir. Null with *error set when a
    // file is missing or not a font.
    static std::unique_ptr<GlyphCache> Load(const std::string& fontDir, std::string* error);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The bucket a font size in pixels is baked at.
    static int BucketFor(float pixelSize);

    FontMetrics Metrics(bool bold, int bucket) const;
    const GlyphInfo& Glyph(bool bold, int bucket, std::uint32_t codepoint);
    float Kerning(bool bold, int bucket, const GlyphInfo& left, const GlyphInfo& right) const;

    // The atlas, one coverage byte per texel, top row first.
    int AtlasSize() const { return kAtlasSize; }
    // Pages nothing was baked into stay untouched (and out of the resident set).
    const std::uint8_t* AtlasPixels() const { return atlas.get(); }
    // Rows [dirtyBegin, dirtyEnd) changed since the last MarkUploaded().
    int DirtyBegin() const { return dirtyBegin; }
    int DirtyEnd() const { return dirtyEnd; }
    void MarkUploaded();
    std::uint32_t Generation() const { return generation; }

private:
    struct Face;
    GlyphCache();
    void Wipe();
    bool Allocate(int w, int h, int& x, int& y);

    std::unique_ptr<Face> faces[2];
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs;
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> atlas;  // calloc'ed: zero pages until written
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    int dirtyBegin = 0, dirtyEnd = 0;
    std::uint32_t generation = 0;
    GlyphInfo blank;
};
