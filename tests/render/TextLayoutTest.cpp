/*
 * Lays out UI text with real fonts and checks the lines, the glyph quads and the glyph atlas
 * behind them. The fixture loads one glyph cache per test; a test builds a text draw, runs the
 * layout on it, then reads the lines from the layout and the boxes from the shared quad list. Line
 * contents and bounds describe the latest layout, so they have to be read before the next one.
 * Further tests cover UTF-8 decoding, the choice of glyph size and a full atlas, and one without
 * the fixture covers missing fonts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "render/GlyphCache.h"
#include "render/TextLayout.h"

namespace {
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        glyphs = GlyphCache::Load(CARHOP_FONT_DIR, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // glyphs unchecked.
        ASSERT_NE(glyphs, nullptr) << error;
    }

    // A text draw at font size 20, with rect given as x, y, width and height. Everything not set
    // here, wrapping included, keeps the default of UIDraw.
    UIDraw Text(const std::string& s, glm::vec4 rect, TextAlign align = TextAlign::UpperLeft) {
        UIDraw t;
        t.kind = UIDrawKind::Text;
        t.text = s;
        t.rect = rect;
        t.fontSize = 20.0f;
        t.align = align;
        return t;
    }

    // Turns the lines of the last layout back into strings. Lines hold code point indices, not
    // byte offsets, so the text is decoded again first; t must be the draw that was laid out. The
    // cast to char only suits ASCII text.
    std::vector<std::string> LineTexts(const UIDraw& t) {
        std::vector<std::uint32_t> cps;
        TextLayout::DecodeUtf8(t.text, cps);
        std::vector<std::string> out;
        for (const TextLine& l : layout.Lines()) {
            std::string s;
            // The end index is one past the last code point of the line.
            for (int i = l.begin; i < l.end; ++i)
                s += static_cast<char>(cps[static_cast<std::size_t>(i)]);
            out.push_back(s);
        }
        return out;
    }

    // The box around every glyph quad of the last layout.
    glm::vec4 Bounds() const {
        // Starts inside out so that the first quad sets both corners. The result is left, top,
        // right, bottom, unlike a rect, which holds a width and height; with no quads it stays
        // inside out.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const GlyphQuad& q : quads) {
            lo = glm::min(lo, glm::vec2(q.rect.x, q.rect.y));
            hi = glm::max(hi, glm::vec2(q.rect.x + q.rect.z, q.rect.y + q.rect.w));
        }
        return {lo, hi};
    }

    std::unique_ptr<GlyphCache> glyphs;
    TextLayout layout;
    std::vector<GlyphQuad> quads;
};

TEST_F(TextLayoutTest, WrapsAtSpacesInsideTheWidth) {
    const UIDraw t = Text("the quick brown fox jumps over the lazy dog", {0, 0, 120, 200});
    layout.Layout(*glyphs, t, 1.0f, quads);
    ASSERT_GT(layout.Lines().size(), 2u);
    for (const TextLine& l : layout.Lines()) EXPECT_LE(l.width, 120.0f);
    for (const std::string& s : LineTexts(t)) {
        ASSERT_FALSE(s.empty());
        // The space at which a line broke must not be carried to the start of the next.
        EXPECT_NE(s.front(), ' ') << s;
    }
    EXPECT_EQ(LineTexts(t).front(), "the quick");
    // The rect starts at x 0, so the right edge of the box is also the width used; half a pixel is
    // allowed for the glyph quads.
    EXPECT_LE(Bounds().z, 120.5f);
}

TEST_F(TextLayoutTest, NewlinesAlwaysBreakAndLongWordsBreakBetweenLetters) {
    UIDraw t = Text("one\ntwo", {0, 0, 500, 100});
    // With wrapping off and 500 pixels of room, only the newline can cause the second line.
    t.wrap = false;
    layout.Layout(*glyphs, t, 1.0f, quads);
    EXPECT_EQ(LineTexts(t), (std::vector<std::string>{"one", "two"}));

    // A fresh draw, so wrapping is back at its default. The 26 letters hold no space, so the only
    // way to keep within 60 pixels is to break inside the word.
    t = Text("abcdefghijklmnopqrstuvwxyz", {0, 0, 60, 300});
    layout.Layout(*glyphs, t, 1.0f, quads);
    EXPECT_GT(layout.Lines().size(), 3u);
    for (const TextLine& l : layout.Lines()) EXPECT_LE(l.width, 60.0f);

    t.wrap = false;
    layout.Layout(*glyphs, t, 1.0f, quads);
    EXPECT_EQ(layout.Lines().size(), 1u);
    // Without wrapping the line runs past the rect instead of being cut.
    EXPECT_GT(layout.Lines()[0].width, 60.0f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRect) {
    const glm::vec4 rect(100, 50, 300, 200);
    struct Case {
        TextAlign align;
        int column, row;  // 0 start, 1 centre, 2 end
    };
    const Case cases[] = {
        {TextAlign::UpperLeft, 0, 0},    {TextAlign::UpperCenter, 1, 0},
        {TextAlign::UpperRight, 2, 0},   {TextAlign::MiddleLeft, 0, 1},
        {TextAlign::MiddleCenter, 1, 1}, {TextAlign::MiddleRight, 2, 1},
        {TextAlign::LowerLeft, 0, 2},    {TextAlign::LowerCenter, 1, 2},
        {TextAlign::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        // Bounds takes in whatever quads holds, so the list is emptied between cases.
        quads.clear();
        layout.Layout(*glyphs, Text("Coins 120", rect, c.align), 1.0f, quads);
        const glm::vec4 b = Bounds();
        const float cx = 0.5f * (b.x + b.z), cy = 0.5f * (b.y + b.w);
        // The enum's number, printed with a failure to tell which of the nine cases it was.
        const int at = static_cast<int>(c.align);
        // Horizontal: the glyph box's left edge, centre or right edge meets the rect's.
        const float xs[3] = {b.x, cx, b.z};
        // For this rect the targets are 100, 250 and 400; the column picks the same index from
        // both arrays.
        const float xWant[3] = {rect.x, rect.x + 0.5f * rect.z, rect.x + rect.z};
        EXPECT_NEAR(xs[c.column], xWant[c.column], 3.0f) << at;
        // Vertical placement goes by the font's ascent and descent, so a few pixels of air.
        const float ys[3] = {b.y, cy, b.w};
        // Likewise 50, 150 and 250 for top, middle and bottom.
        const float yWant[3] = {rect.y, rect.y + 0.5f * rect.w, rect.y + rect.w};
        const float yTolerance[3] = {6.0f, 4.0f, 7.0f};
        EXPECT_NEAR(ys[c.row], yWant[c.row], yTolerance[c.row]) << at;
        // Whatever the alignment, the text must stay within the sides of the rect.
        EXPECT_GE(b.x, rect.x - 0.5f);
        EXPECT_LE(b.z, rect.x + rect.z + 0.5f);
    }
}

TEST_F(TextLayoutTest, HighDpiBakesLargerGlyphsForTheSameLayout) {
    const UIDraw t = Text("Order", {0, 0, 200, 40});
    layout.Layout(*glyphs, t, 1.0f, quads);
    const glm::vec4 normal = Bounds();
    quads.clear();
    layout.Layout(*glyphs, t, 2.0f, quads);
    const glm::vec4 retina = Bounds();
    // The scale must not change the size on screen, only the detail: quads stay in layout units.
    EXPECT_NEAR(normal.z - normal.x, retina.z - retina.x, 1.5f);
    // The uv width is a fraction of the atlas, so multiplying by the atlas size gives texels. At
    // scale 2 a quad 12 units wide should cover about 24 of them.
    const float texels = (quads[0].uv.z - quads[0].uv.x) * GlyphCache::kAtlasSize;
    EXPECT_NEAR(texels, 2.0f * quads[0].rect.z, 2.0f);
}

TEST_F(TextLayoutTest, DecodesUtf8AndReplacesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> codepoints;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: an unsplit
    // \xac5 would be one escape. The three bytes e2 82 ac give 0x2000 + 0x80 + 0x2c = 0x20AC. A
    // sequence cut short yields a single 0xFFFD for both of its bytes, and a letter that stands
    // where a continuation byte belongs is kept.
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"caf\xc3\xa9", {'c', 'a', 'f', 0xE9}},
        {"\xe2\x82\xac"
         "5",
         {0x20AC, '5'}},
        {"\xf0\x9f\x8d\xa9", {0x1F369}},
        {"a\xff"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"\xe2\x82", {0xFFFD}},  // cut off
        {"\xc3"
         "a",
         {0xFFFD, 'a'}},  // continuation missing
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> out;
        TextLayout::DecodeUtf8(c.text, out);
        EXPECT_EQ(out, c.codepoints) << c.text;
    }
}

TEST_F(TextLayoutTest, SizesPickTheBucketAtOrAbove) {
    // Sizes below the smallest bucket are raised to 10, those between two go up, as 21 does to 24,
    // and those beyond the largest are held at 160.
    EXPECT_EQ(GlyphCache::BucketFor(1.0f), 10);
    EXPECT_EQ(GlyphCache::BucketFor(20.0f), 20);
    EXPECT_EQ(GlyphCache::BucketFor(21.0f), 24);
    EXPECT_EQ(GlyphCache::BucketFor(5000.0f), 160);
}

TEST_F(TextLayoutTest, AFullAtlasStartsOverInsteadOfFailing) {
    // The loop below asks for 990 code points in each of two weights. A changed generation is the
    // sign that the atlas was started over.
    const std::uint32_t before = glyphs->Generation();
    // Every Latin and Greek letter at the largest bucket, in both weights, is more than fits.
    for (bool bold : {false, true})
        for (std::uint32_t cp = 0x21; cp < 0x3FF; ++cp) glyphs->Glyph(bold, 160, cp);
    EXPECT_NE(glyphs->Generation(), before);
    // After the restart an ordinary glyph must still come back with a real size and advance.
    const GlyphInfo& a = glyphs->Glyph(false, 20, 'A');
    EXPECT_GT(a.size.x, 0.0f);
    EXPECT_GT(a.advance, 0.0f);
}

TEST(GlyphCacheLoad, MissingFontsAreAnError) {
    std::string error;
    EXPECT_EQ(GlyphCache::Load("/nonexistent", &error), nullptr);
    // The message has to name the font file that was looked for, not just the directory.
    EXPECT_NE(error.find("/nonexistent/DejaVuSans.ttf"), std::string::npos) << error;
}
}  // namespace
