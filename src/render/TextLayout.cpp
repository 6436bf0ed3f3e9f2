/*
 * Each step fills a member buffer for the next: bytes become codepoints, codepoints get advances,
 * advances decide the line ranges, and ranges plus alignment place the quads. Lines and advances
 * are indexed by codepoint, so they are valid only for the text of the same call. Glyphs are
 * measured at a size in drawable pixels and scaled back, so all results are in window pixels.
 * Lines and block height are reset before the early return, so unusable input never reports the
 * previous text.
 */
#include "render/TextLayout.h"

#include <cmath>

#include "render/GlyphCache.h"

namespace {
constexpr std::uint32_t kReplacement = 0xFFFD;

// 0x3000 is the ideographic space, so a line can also break there.
bool IsSpace(std::uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}
}  // namespace

// The lead byte gives the length and the top bits, and each continuation byte adds six more. E2 82
// AC goes 0x2, 0x82, 0x20AC, the euro sign.
void TextLayout::DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07u;
        } else {
            out.push_back(kReplacement);  // a stray continuation byte or an invalid lead
            ++i;
            continue;
        }
        // Checked before any continuation byte is read, so the loop below stays inside the string.
        // E2 82 at the end gives one replacement.
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(kReplacement);  // cut off at the end
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!valid) {
            out.push_back(kReplacement);
            // Only the lead byte is skipped, so a character that interrupts a broken sequence
            // survives: C3 41 gives a replacement, then A.
            ++i;
            continue;
        }
        out.push_back(cp > 0x10FFFF ? kReplacement : cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

void TextLayout::Layout(GlyphCache& glyphs, const UIDraw& text, float pixelScale,
                        std::vector<GlyphQuad>& out) {
    lines.clear();
    blockHeight = 0.0f;
    if (text.text.empty() || !(text.fontSize > 0.0f) || !(pixelScale > 0.0f)) return;
    DecodeUtf8(text.text, codepoints);

    const int bucket = GlyphCache::BucketFor(text.fontSize * pixelScale);
    // Bucket pixels to window pixels.
    const float toWindow = text.fontSize / static_cast<float>(bucket);
    const FontMetrics metrics = glyphs.Metrics(text.bold, bucket);

    // Advances first, with kerning folded into the advance of the left letter.
    const std::size_t n = codepoints.size();
    advances.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        if (codepoints[i] == '\n') continue;
        const GlyphInfo g = glyphs.Glyph(text.bold, bucket, codepoints[i]);
        advances[i] = g.advance * toWindow;
        if (i + 1 < n && codepoints[i + 1] != '\n') {
            const GlyphInfo next = glyphs.Glyph(text.bold, bucket, codepoints[i + 1]);
            advances[i] += glyphs.Kerning(text.bold, bucket, g, next) * toWindow;
        }
    }

    // Greedy wrap: break at the last space that keeps the line inside the rect.
    const float maxWidth = text.rect.z;
    const bool wrap = text.wrap && maxWidth > 0.0f;
    // Trailing spaces are left out so that centred and right-aligned lines sit by their last
    // visible letter.
    auto widthOf = [&](int begin, int end) {
        while (end > begin && IsSpace(codepoints[static_cast<std::size_t>(end - 1)])) --end;
        float w = 0.0f;
        for (int i = begin; i < end; ++i) w += advances[static_cast<std::size_t>(i)];
        return w;
    };
    int lineBegin = 0;
    int lastSpace = -1;
    float x = 0.0f;
    const int count = static_cast<int>(n);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = codepoints[static_cast<std::size_t>(i)];
        if (c == '\n') {
            lines.push_back({lineBegin, i, widthOf(lineBegin, i)});
            lineBegin = i + 1;
            lastSpace = -1;
            x = 0.0f;
            continue;
        }
        const float adv = advances[static_cast<std::size_t>(i)];
        // A space may hang past the edge, since widthOf drops it. The tolerance absorbs rounding
        // in the sum, and i > lineBegin keeps a character on the line even when the rect is
        // narrower than one letter.
        if (wrap && !IsSpace(c) && x + adv > maxWidth + 0.01f && i > lineBegin) {
            int breakAt = i;
            int nextBegin = i;
            if (lastSpace > lineBegin) {
                breakAt = lastSpace;
                nextBegin = lastSpace + 1;
            }
            lines.push_back({lineBegin, breakAt, widthOf(lineBegin, breakAt)});
            lineBegin = nextBegin;
            lastSpace = -1;
            x = 0.0f;
            // Letters after the space move to the new line, so their advances are summed again.
            for (int k = lineBegin; k < i; ++k) x += advances[static_cast<std::size_t>(k)];
        }
        if (IsSpace(c)) lastSpace = i;
        x += adv;
    }
    // Pushed even when empty: text ending in a newline gets a blank last line, and lines.size() -
    // 1 cannot wrap round.
    lines.push_back({lineBegin, count, widthOf(lineBegin, count)});

    const float lineHeight = metrics.LineHeight() * toWindow;
    const float ascent = metrics.ascent * toWindow;
    const float descent = metrics.descent * toWindow;
    // Descent counts as negative: three lines of height 20 with ascent 15 and descent -5 give 2 *
    // 20 + 20 = 60.
    blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + (ascent - descent);

    // Relies on the enum running row by row: 5 gives column 2 and row 1, middle right.
    const int align = static_cast<int>(text.align);
    const int column = align % 3;  // 0 left, 1 centre, 2 right
    const int row = align / 3;     // 0 upper, 1 middle, 2 lower
    const glm::vec4 r = text.rect;
    float top = r.y;
    if (row == 1) top = r.y + 0.5f * (r.w - blockHeight);
    if (row == 2) top = r.y + r.w - blockHeight;

    // Snap pens to drawable pixels: glyph bitmaps baked at the drawn size then land texel on
    // pixel and stay crisp.
    auto snap = [&](float v) { return std::round(v * pixelScale) / pixelScale; };
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        float pen = r.x;
        if (column == 1) pen = r.x + 0.5f * (r.z - line.width);
        if (column == 2) pen = r.x + r.z - line.width;
        const float baseline = snap(top + ascent + static_cast<float>(li) * lineHeight);
        for (int i = line.begin; i < line.end; ++i) {
            const GlyphInfo& g =
                glyphs.Glyph(text.bold, bucket, codepoints[static_cast<std::size_t>(i)]);
            if (g.size.x > 0.0f) {
                // Only the drawn position is snapped; pen keeps its fraction, so rounding does not
                // add up along the line.
                out.push_back({{snap(pen) + g.offset.x * toWindow, baseline + g.offset.y * toWindow,
                                g.size.x * toWindow, g.size.y * toWindow},
                               g.uv});
            }
            pen += advances[static_cast<std::size_t>(i)];
        }
    }
}
