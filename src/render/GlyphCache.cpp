/*
 * Rasterises glyphs on demand into a shared coverage atlas and remembers where each one landed.
 * Glyph looks a glyph up by weight, bucket and codepoint, and on a miss measures it, reserves a
 * padded rectangle on a shelf, bakes it and widens the range of dirty rows. The caller uploads
 * those rows and then calls MarkUploaded. When no room is left everything is wiped and the
 * generation goes up, which makes all earlier texture coordinates and GlyphInfo references
 * invalid.
 */
#include "render/GlyphCache.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Must stay in ascending order, because BucketFor takes the first entry that is large enough.
constexpr std::array<int, 20> kBuckets = {10, 12, 14, 16, 18, 20, 24, 28,  32,  36,
                                          40, 48, 56, 64, 72, 80, 96, 112, 128, 160};
constexpr int kPadding = 1;  // empty texels around each glyph so filtering stays inside

// The codepoint fills the low 32 bits, the bucket the 16 above them and the weight bit 48, so
// distinct glyphs cannot share a key while buckets stay below 65536.
std::uint64_t Key(bool bold, int bucket, std::uint32_t codepoint) {
    return (static_cast<std::uint64_t>(bold) << 48) | (static_cast<std::uint64_t>(bucket) << 32) |
           codepoint;
}
}  // namespace

struct GlyphCache::Face {
    // The file mapped rather than read: only the tables and outlines of the glyphs baked are
    // ever touched, and those pages are the page cache's, not a private copy.
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    ~Face() {
        if (bytes) munmap(const_cast<unsigned char*>(bytes), size);
    }
    bool Map(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p =
                mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                bytes = static_cast<const unsigned char*>(p);
                size = static_cast<std::size_t>(st.st_size);
            }
        }
        // A mapping outlives its descriptor, so the file can be closed whether or not mmap worked.
        close(fd);
        return bytes != nullptr;
    }
    // Once initialised it points into the mapped bytes, so it is usable only as long as this Face
    // lives.
    stbtt_fontinfo info{};
    float Scale(int bucket) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(bucket));
    }
};

// Defined here rather than in the header because destroying the faces needs the complete Face
// type.
GlyphCache::GlyphCache() = default;
GlyphCache::~GlyphCache() = default;

std::unique_ptr<GlyphCache> GlyphCache::Load(const std::string& fontDir, std::string* error) {
    std::unique_ptr<GlyphCache> cache(new GlyphCache());
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
        const std::string path = fontDir + "/" + files[i];
        auto face = std::make_unique<Face>();
        // A failed mapping is turned into the same -1 that stb_truetype gives for data it does not
        // recognise, so one test covers both.
        const int offset = face->Map(path) ? stbtt_GetFontOffsetForIndex(face->bytes, 0) : -1;
        if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes, offset)) {
            if (error) *error = fmt::format("cannot read the font {}", path);
            return nullptr;
        }
        cache->faces[i] = std::move(face);
    }
    cache->atlas.reset(static_cast<std::uint8_t*>(
        std::calloc(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 1)));
    if (!cache->atlas) {
        if (error) *error = "out of memory for the glyph atlas";
        return nullptr;
    }
    // Nothing to upload yet: only rows that glyphs were baked into are ever sampled.
    cache->MarkUploaded();
    return cache;
}

// A size of 30 gives 32. The 0.01 slack keeps rounding noise from jumping a bucket: 24.005 still
// gives 24. Sizes above the largest bucket get the largest one.
int GlyphCache::BucketFor(float pixelSize) {
    for (int b : kBuckets)
        if (static_cast<float>(b) >= pixelSize - 0.01f) return b;
    return kBuckets.back();
}

FontMetrics GlyphCache::Metrics(bool bold, int bucket) const {
    const Face& f = *faces[bold ? 1 : 0];
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    const float s = f.Scale(bucket);
    return {static_cast<float>(ascent) * s, static_cast<float>(descent) * s,
            static_cast<float>(gap) * s};
}

// The reference stays good while other glyphs are added, since an unordered_map does not move its
// elements, but a call that wipes the atlas ends its life.
const GlyphInfo& GlyphCache::Glyph(bool bold, int bucket, std::uint32_t codepoint) {
    const std::uint64_t key = Key(bold, bucket, codepoint);
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

    const Face& f = *faces[bold ? 1 : 0];
    const float s = f.Scale(bucket);
    GlyphInfo g;
    g.glyphIndex = stbtt_FindGlyphIndex(&f.info, static_cast<int>(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, g.glyphIndex, &advance, &bearing);
    g.advance = static_cast<float>(advance) * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, g.glyphIndex, s, s, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // Blanks such as the space take no atlas room, yet are stored below with their advance.
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&f.info, g.glyphIndex)) {
        int ax = 0, ay = 0;
        if (!Allocate(w + 2 * kPadding, h + 2 * kPadding, ax, ay)) {
            // Full: start over. Whatever this frame already laid out gets re-baked by the
            // caller, who sees the generation change.
            Wipe();
            // Does not fit even an empty atlas: the shared blank has no size and no advance, and
            // nothing is stored under the key.
            if (!Allocate(w + 2 * kPadding, h + 2 * kPadding, ax, ay)) return blank;
        }
        const int px = ax + kPadding, py = ay + kPadding;
        stbtt_MakeGlyphBitmap(&f.info, atlas.get() + py * kAtlasSize + px, w, h, kAtlasSize, s, s,
                              g.glyphIndex);
        // The padding rows too: filtering reads them, and the texture starts out undefined.
        dirtyBegin = std::min(dirtyBegin, ay);
        dirtyEnd = std::max(dirtyEnd, ay + h + 2 * kPadding);
        const float inv = 1.0f / static_cast<float>(kAtlasSize);
        g.uv = {static_cast<float>(px) * inv, static_cast<float>(py) * inv,
                static_cast<float>(px + w) * inv, static_cast<float>(py + h) * inv};
        g.offset = {static_cast<float>(x0), static_cast<float>(y0)};
        g.size = {static_cast<float>(w), static_cast<float>(h)};
    }
    return glyphs.emplace(key, g).first->second;
}

// Both glyphs must come from the same weight as bold, because their indices only have meaning
// within one font.
float GlyphCache::Kerning(bool bold, int bucket, const GlyphInfo& left,
                          const GlyphInfo& right) const {
    const Face& f = *faces[bold ? 1 : 0];
    return static_cast<float>(
               stbtt_GetGlyphKernAdvance(&f.info, left.glyphIndex, right.glyphIndex)) *
           f.Scale(bucket);
}

void GlyphCache::MarkUploaded() {
    // An empty range turned inside out, so that the min and max in Glyph take the next glyph's
    // rows as they are.
    dirtyBegin = kAtlasSize;
    dirtyEnd = 0;
}

void GlyphCache::Wipe() {
    glyphs.clear();
    // Only the shelves used so far hold anything.
    const int used = std::min(shelfY + shelfHeight, kAtlasSize);
    std::fill_n(atlas.get(), static_cast<std::size_t>(used) * kAtlasSize, std::uint8_t{0});
    shelfX = shelfY = shelfHeight = 0;
    // The cleared rows count as changed too, so that the uploaded copy loses the old glyphs.
    dirtyBegin = 0;
    dirtyEnd = used;
    ++generation;
}

// Fills shelves from left to right; a shelf is as tall as its tallest entry. For three boxes 1000
// wide and 30, 20 and 40 high, the first two go to (0, 0) and (1000, 0); the third would pass
// 2048, so it opens a new shelf at (0, 30).
bool GlyphCache::Allocate(int w, int h, int& x, int& y) {
    if (w > kAtlasSize || h > kAtlasSize) return false;
    if (shelfX + w > kAtlasSize) {
        shelfY += shelfHeight;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (shelfY + h > kAtlasSize) return false;
    x = shelfX;
    y = shelfY;
    shelfX += w;
    shelfHeight = std::max(shelfHeight, h);
    return true;
}
