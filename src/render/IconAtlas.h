// IconAtlas: every icon the UI can show, painted in code into one texture. An icon is painted
// the first time it is looked up (painting all of them cost a noticeable part of start-up);
// the renderer uploads the cells that were painted since it last looked (DirtyCells). Cells
// are given out in the order of first use, so Pixels() holds only the rows painted so far
// (UsedHeight()); texture coordinates are fractions of the whole atlas (Width() x Height()),
// which has room for every icon.
//
// Two kinds of icon, both tinted by multiplying with the UIDraw colour:
// - symbols are plain white shapes, so the colour paints them: circle, ring, rounded, check,
//   plus, minus, cross, arrow_left, arrow_right, back, play, gear, lock, clock, hand (white with
//   a dark outline so it reads on any background), music, sound, video, drop;
// - objects carry their own colours and look right with a white tint (grey to dim them):
//   star, heart, coin, donut, wrap, coffee, croissant, cake, icecream, pizza, bottle (mostly
//   white, so a tint gives the sauce colour), bag, car, gift, book, card, cash.
// Pixels are premultiplied RGBA8 so mipmapped edges do not darken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

class IconAtlas {
public:
    static constexpr int kCellSize = 128;  // pixels per icon
    static constexpr int kColumns = 8;

    explicit IconAtlas(int cellSize = kCellSize);

    int Width() const { return width; }
    int Height() const { return height; }
    // Rows holding the cells painted so far; Pixels() is Width() x UsedHeight().
    int UsedHeight() const { return usedHeight; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }  // RGBA8, top row first

    // Texture rectangle (u0, v0, u1, v1) of an icon, v down from the top row, painting it first
    // if this is its first use. False for names the atlas does not have.
    bool Find(const std::string& name, glm::vec4& uv);
    // The neutral rounded square drawn in place of an unknown icon.
    glm::vec4 MissingUv() const { return missingUv; }
    static const std::vector<std::string>& Names();

    int CellSize() const { return cellSize; }
    // Top-left texel of a cell.
    glm::ivec2 CellOrigin(int cell) const;
    // Cells painted since the last ClearDirty (the placeholder's is among the first).
    const std::vector<int>& DirtyCells() const { return dirty; }
    void ClearDirty() { dirty.clear(); }

private:
    struct Cell {
        int icon;      // in the table of icons
        glm::vec4 uv;  // once painted
        bool painted;
    };
    // Paints an icon (the placeholder past the table's end) into the next free cell; its uv.
    glm::vec4 Paint(int icon);

    int cellSize;
    int width = 0;
    int height = 0;
    int usedHeight = 0;
    int painted = 0;  // cells given out
    std::vector<std::uint8_t> pixels;
    std::unordered_map<std::string, Cell> cells;
    glm::vec4 missingUv{0.0f};
    std::vector<int> dirty;
};
