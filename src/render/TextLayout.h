// TextLayout: turns a UI text element into glyph quads: UTF-8 decoding, greedy word wrap inside
// the element's width ('\n' always breaks; a word wider than the rect breaks between letters),
// the nine alignments, kerning. Text that does not fit vertically overflows the rect evenly
// according to the alignment, as the UI expects; clipping is the clip rect's job.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/RenderFrame.h"

class GlyphCache;

struct GlyphQuad {
    glm::vec4 rect;  // x, y, width, height in window pixels
    glm::vec4 uv;
};

struct TextLine {
    int begin = 0;  // codepoint range
    int end = 0;
    float width = 0.0f;  // window pixels, trailing spaces excluded
};

class TextLayout {
public:
    // Lays out text.text in text.rect. pixelScale is drawable pixels per window pixel (glyphs are
    // baked for the drawable size so high-DPI text stays sharp). Appends to out.
    void Layout(GlyphCache& glyphs, const UIDraw& text, float pixelScale,
                std::vector<GlyphQuad>& out);

    // The lines of the last Layout call, and the height of the whole block.
    const std::vector<TextLine>& Lines() const { return lines; }
    float BlockHeight() const { return blockHeight; }

    static void DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);

private:
    std::vector<std::uint32_t> codepoints;
    std::vector<float> advances;  // window px per codepoint, kerning with the previous included
    std::vector<TextLine> lines;
    float blockHeight = 0.0f;
};
