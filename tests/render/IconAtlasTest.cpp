/*
 * Looks icons up by name in an IconAtlas and reads the painted texels back to check coverage,
 * borders, colour and premultiplied alpha. The fixture's tests share one atlas with 64-texel
 * cells: Find gives a cell's coordinates and ForCell turns them back into bytes. Because a first
 * lookup paints and changes the atlas, the tests that count painted cells or measure memory build
 * their own 32-texel atlas, where nothing has been looked up yet.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/core/Picture.h"
#include "render/IconAtlas.h"

namespace {
// Names must not repeat here: the ink test expects as many distinct shapes as there are entries,
// so a name listed twice fails as a lookalike.
const char* kRequired[] = {
    "circle",   "ring",  "rounded", "star",       "heart",       "check",  "lock",      "plus",
    "minus",    "cross", "coin",    "arrow_left", "arrow_right", "back",   "gear",      "book",
    "card",     "cash",  "play",    "donut",      "wrap",        "coffee", "croissant", "cake",
    "icecream", "pizza", "bottle",  "drop",       "bag",         "car",    "hand",      "clock",
    "gift",     "video", "music",   "sound",      "slash"};
// Plain white shapes that take their colour from the tint.
const char* kSymbols[] = {"circle",     "ring",        "rounded", "check", "plus", "minus", "cross",
                          "arrow_left", "arrow_right", "back",    "play",  "gear", "lock",  "clock",
                          "music",      "sound",       "video",   "drop",  "slash"};

// One atlas serves the whole suite, so icons painted by one test are still there for the next, and
// no test here may assume a fresh atlas.
class IconAtlasTest : public ::testing::Test {
protected:
    // The 64 is the cell size, repeated in ForCell's loops and in the border check's 63; change
    // them together.
    static void SetUpTestSuite() { atlas = new IconAtlas(64); }
    static void TearDownTestSuite() { delete atlas; }

    // Calls f(x, y, rgba) for every texel of an icon's cell.
    template <typename F>
    void ForCell(const glm::vec4& uv, F f) {
        // Coordinates start half a texel inside the cell, so the cast drops that half: 64.5
        // becomes 64, the cell's first column.
        const int x0 = static_cast<int>(uv.x * static_cast<float>(atlas->Width()));
        const int y0 = static_cast<int>(uv.y * static_cast<float>(atlas->Height()));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Rows are stored one after another with four bytes a texel, so stepping down one
                // texel skips the full atlas width, not the cell's.
                const std::size_t o =
                    static_cast<std::size_t>(((y0 + y) * atlas->Width() + x0 + x) * 4);
                // The pixel store grows as icons are first looked up, so f should use the pointer
                // at once and not look up another icon while walking a cell.
                f(x, y, &atlas->Pixels()[o]);
            }
    }
    static inline IconAtlas* atlas = nullptr;
};

// Content pictures are checked against kIconNames when they load; each must be drawable.
TEST_F(IconAtlasTest, DrawsEveryIconAContentPictureMayName) {
    for (std::string_view name : kIconNames) {
        glm::vec4 uv;
        EXPECT_TRUE(atlas->Find(std::string(name), uv)) << name;
    }
}

TEST_F(IconAtlasTest, EveryIconHasInkThatStaysOffTheCellBorder) {
    std::set<std::vector<std::uint8_t>> distinct;
    for (const char* name : kRequired) {
        glm::vec4 uv;
        ASSERT_TRUE(atlas->Find(name, uv)) << name;
        int ink = 0, border = 0;
        std::vector<std::uint8_t> cell;
        ForCell(uv, [&](int x, int y, const std::uint8_t* p) {
            // Only alpha is collected, so icons must differ in outline; two that differ in colour
            // alone count as the same.
            cell.push_back(p[3]);
            if (p[3] > 128) ++ink;
            // Bleeding into the neighbour's texels would show as fringes when mipmapped.
            if ((x == 0 || y == 0 || x == 63 || y == 63) && p[3] > 0) ++border;
        });
        // 64 * 64 / 12 is 341, so an icon needs at least 342 texels that are more than half
        // opaque, about a twelfth of its cell.
        EXPECT_GT(ink, 64 * 64 / 12) << name;
        EXPECT_EQ(border, 0) << name;
        distinct.insert(cell);
    }
    EXPECT_EQ(distinct.size(), std::size(kRequired)) << "two icons look the same";
}

TEST_F(IconAtlasTest, SymbolsArePureWhiteSoTheTintPaintsThem) {
    for (const char* name : kSymbols) {
        glm::vec4 uv;
        ASSERT_TRUE(atlas->Find(name, uv)) << name;
        int off = 0;
        // A soft edge with alpha 128 must read 128 in all four channels. Empty texels are all zero
        // and pass too, so a blank icon is left for the ink test to catch.
        ForCell(uv, [&](int, int, const std::uint8_t* p) {
            // Premultiplied white: every channel equals alpha.
            if (p[0] != p[3] || p[1] != p[3] || p[2] != p[3]) ++off;
        });
        EXPECT_EQ(off, 0) << name;
    }
}

TEST_F(IconAtlasTest, UnknownNamesAreNotFoundAndThePlaceholderIsGrey) {
    glm::vec4 uv;
    EXPECT_FALSE(atlas->Find("no_such_icon", uv));
    EXPECT_FALSE(atlas->Find("", uv));
    int grey = 0;
    // A failed Find only reports false; the placeholder's coordinates are asked for separately.
    // More than half of its cell, over 2048 texels, must be opaque mid-grey.
    ForCell(atlas->MissingUv(), [&](int, int, const std::uint8_t* p) {
        if (p[3] == 255 && p[0] == p[1] && p[0] > 100 && p[0] < 200) ++grey;
    });
    EXPECT_GT(grey, 64 * 64 / 2);
}

TEST(IconAtlasPainting, IconsArePaintedOnFirstUseAndReportedForUploadOnce) {
    IconAtlas atlas(32);
    ASSERT_EQ(atlas.DirtyCells().size(), 1u) << "only the placeholder up front";
    // Dropping the placeholder's entry lets the counts below start from zero.
    atlas.ClearDirty();
    auto alphaSum = [&](const glm::vec4& uv) {
        const glm::ivec2 o(static_cast<int>(uv.x * static_cast<float>(atlas.Width())),
                           static_cast<int>(uv.y * static_cast<float>(atlas.Height())));
        int sum = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sum += atlas.Pixels()[static_cast<std::size_t>(
                    ((o.y + y) * atlas.Width() + o.x + x) * 4 + 3)];
        return sum;
    };
    glm::vec4 coin, star;
    ASSERT_TRUE(atlas.Find("coin", coin));
    ASSERT_EQ(atlas.DirtyCells().size(), 1u);
    // The dirty cell must be the very one Find pointed at, or an upload would refresh the wrong
    // part of the texture.
    EXPECT_EQ(atlas.CellOrigin(atlas.DirtyCells()[0]),
              glm::ivec2(static_cast<int>(coin.x * static_cast<float>(atlas.Width())),
                         static_cast<int>(coin.y * static_cast<float>(atlas.Height()))));
    EXPECT_GT(alphaSum(coin), 0);
    atlas.ClearDirty();
    ASSERT_TRUE(atlas.Find("coin", coin));
    EXPECT_TRUE(atlas.DirtyCells().empty()) << "painted once, not every lookup";
    // A name that is not known must not use up a cell or cause an upload.
    EXPECT_FALSE(atlas.Find("no_such_icon", star));
    EXPECT_TRUE(atlas.DirtyCells().empty());
    ASSERT_TRUE(atlas.Find("star", star));
    EXPECT_EQ(atlas.DirtyCells().size(), 1u);
}

// Cells go out in the order of first use, so memory holds only the rows used so far while the
// coordinates stay fractions of the whole atlas.
TEST(IconAtlasPainting, OnlyTheRowsInUseTakeMemory) {
    IconAtlas atlas(32);
    EXPECT_EQ(atlas.UsedHeight(), 32) << "the placeholder's row";
    EXPECT_EQ(atlas.Pixels().size(), static_cast<std::size_t>(atlas.Width()) * 32 * 4);
    EXPECT_GT(atlas.Height(), 2 * 32) << "room for every icon";
    const std::vector<std::string>& names = IconAtlas::Names();
    glm::vec4 uv;
    // With the placeholder in the first cell, the last of these lookups lands in the ninth, and uv
    // keeps that icon's coordinates for the checks below.
    for (std::size_t i = 0; i < IconAtlas::kColumns; ++i) ASSERT_TRUE(atlas.Find(names[i], uv));
    // The placeholder and eight icons: nine cells, two rows.
    EXPECT_EQ(atlas.UsedHeight(), 64);
    EXPECT_EQ(atlas.Pixels().size(), static_cast<std::size_t>(atlas.Width()) * 64 * 4);
    // Column 0 of the second row: 0 + 0.5 across and 32 + 0.5 down. The half texel keeps linear
    // filtering from reaching into the neighbouring cell. Height() is the full atlas, so
    // coordinates handed out earlier stay right as rows are added.
    EXPECT_FLOAT_EQ(uv.x, 0.5f / static_cast<float>(atlas.Width()));
    EXPECT_FLOAT_EQ(uv.y, 32.5f / static_cast<float>(atlas.Height()));
}

// Covers whatever the shared atlas holds by now: the placeholder and the icons that earlier tests
// looked up. A colour channel above its alpha would be too bright when blended as premultiplied.
TEST_F(IconAtlasTest, PixelsArePremultiplied) {
    for (std::size_t i = 0; i < atlas->Pixels().size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(atlas->Pixels()[i + static_cast<std::size_t>(c)], atlas->Pixels()[i + 3]);
}
}  // namespace
