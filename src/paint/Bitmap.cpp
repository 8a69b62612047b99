#include "paint/Bitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__)
#include <immintrin.h>
#define KUSABI_X86_WIDE 1
#endif
#endif

// Loops of byte stores that the compiler must leave as loops: it turns them
// into memset and memcpy, which WebAssembly compiles to memory.fill and
// memory.copy, in V8 calls out of the compiled code that cost more than a
// short run's stores. A function marked so is inlined only into one marked
// the same way.
#if defined(__wasm_simd128__)
#define KUSABI_OWN_STORES __attribute__((no_builtin("memset", "memcpy")))
#else
#define KUSABI_OWN_STORES
#endif

namespace paint {

namespace {

using i64 = std::int64_t;

constexpr Index kWhiteIndex = kWhite;

// Tiles not drawn on that a clear restores anyway to join two runs.
constexpr int kClearGap = 2;

// Coordinates beyond this are clamped before conversion, so every later
// product of two differences stays well inside 64 bits.
constexpr double kCoordLimit = 1073741824.0;  // 2^30

constexpr Pixel rgb(unsigned r, unsigned g, unsigned b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

constexpr std::array<Pixel, kPaletteSize> kPalette = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255),
};

// Any index names a palette colour: its low four bits.
constexpr Index toIndex(int index) {
    return Index(index & (kPaletteSize - 1));
}

// Nearest pixel, halves rounded up so the result does not depend on which
// side of zero a point lies. The caller has rejected non-finite values.
i64 toPixel(double v, double limit = kCoordLimit) {
    v = std::clamp(v, -limit, limit);
    return i64(std::floor(v + 0.5));
}

bool finite(double a, double b, double c, double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Pixels of the midpoint circle in its first octant: for each y, the
// largest x with (x - 1/2)^2 + y^2 < r^2, which is exactly the x the
// incremental algorithm arrives at. Needs r >= 1 and y <= r.
i64 circleX(i64 r, i64 y) {
    // x(x - 1) < r^2 - y^2
    const i64 room = r * r - y * y;
    i64 x = i64(std::sqrt(double(room)) + 0.5);
    while (x > 0 && x * (x - 1) >= room) --x;
    while ((x + 1) * x < room) ++x;
    return x;
}

// A run of the fill: most are a few to a few dozen pixels (a sector's
// rows). In WebAssembly memset is memory.fill, a call out of the compiled
// code in V8 that costs more than the stores themselves at these lengths:
// sixteen bytes at a time, the last sixteen overlapping the ones before,
// and below sixteen two words that overlap. Natively the C library's memset
// does better than that. Needs n >= 1.
#if defined(__wasm_simd128__)
constexpr std::size_t kLongRun = 256;
KUSABI_OWN_STORES inline void fillRun(Index* p, std::size_t n, Index c) {
    if (n >= kLongRun) {
        std::memset(p, c, n);
    } else if (n >= 16) {
        const v128_t v = wasm_i8x16_splat(std::int8_t(c));
        for (std::size_t i = 16; i < n; i += 16) wasm_v128_store(p + i - 16, v);
        wasm_v128_store(p + n - 16, v);
    } else if (n >= 8) {
        const std::uint64_t v = 0x0101010101010101ull * c;
        std::memcpy(p, &v, 8);
        std::memcpy(p + n - 8, &v, 8);
    } else if (n >= 4) {
        const std::uint32_t v = 0x01010101u * c;
        std::memcpy(p, &v, 4);
        std::memcpy(p + n - 4, &v, 4);
    } else {
        p[0] = c;
        p[n / 2] = c;
        p[n - 1] = c;
    }
}
#else
inline void fillRun(Index* p, std::size_t n, Index c) {
    std::memset(p, c, n);
}
#endif

// The clear's block: `rows` rows of n pixels, `stride` apart, back to one
// index or copied from the background. Its runs are a few tiles long and a
// tile high; in WebAssembly a column of sixteen bytes is stored all the way
// down before the next (the last overlapping the one before), so the block
// costs its stores and hardly anything per row.
KUSABI_OWN_STORES inline void fillBlock(Index* p, std::size_t stride, int rows, std::size_t n,
                                        Index c) {
#if defined(__wasm_simd128__)
    if (n >= 16 && n < kLongRun) {
        const v128_t v = wasm_i8x16_splat(std::int8_t(c));
        for (std::size_t i = 0; i < n; i += 16) {
            Index* q = p + std::min(i, n - 16);
            for (int y = 0; y < rows; ++y, q += stride) wasm_v128_store(q, v);
        }
        return;
    }
#endif
    for (int y = 0; y < rows; ++y) fillRun(p + std::size_t(y) * stride, n, c);
}
KUSABI_OWN_STORES inline void copyBlock(Index* p, const Index* from, std::size_t stride, int rows,
                                        std::size_t n) {
#if defined(__wasm_simd128__)
    if (n >= 16 && n < kLongRun) {
        for (std::size_t i = 0; i < n; i += 16) {
            const std::size_t at = std::min(i, n - 16);
            Index* q = p + at;
            const Index* f = from + at;
            for (int y = 0; y < rows; ++y, q += stride, f += stride)
                wasm_v128_store(q, wasm_v128_load(f));
        }
        return;
    }
#endif
    for (int y = 0; y < rows; ++y)
        std::memcpy(p + std::size_t(y) * stride, from + std::size_t(y) * stride, n);
}

// Runs of pixels that are, or are not, one of two indices, looked for
// sixteen pixels at a time with the target's 128-bit vectors where it has
// them.
struct Closed {
    Index a, b;
    static constexpr int kStep = 16;

    // Bit i set when p[i] is a or b.
    unsigned many(const Index* p) const {
#if defined(__wasm_simd128__)
        const v128_t v = wasm_v128_load(p);
        return unsigned(
            wasm_i8x16_bitmask(wasm_v128_or(wasm_i8x16_eq(v, wasm_i8x16_splat(std::int8_t(a))),
                                            wasm_i8x16_eq(v, wasm_i8x16_splat(std::int8_t(b))))));
#elif defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(a))),
                                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(char(b))))));
#else
        unsigned m = 0;
        for (int i = 0; i < kStep; ++i) m |= unsigned(is(p[i])) << i;
        return m;
#endif
    }
    bool is(Index p) const {
        return p == a || p == b;
    }

    // Where the row is long enough, the last few pixels before `to` are
    // looked at as the kStep that start at them (going left: end at them),
    // the bits beyond `to` masked off, rather than one by one.
    int rowEnd;  // the last x of a row

    // The first x in [from, to] whose pixel is closed, or to + 1.
    int nextClosed(const Index* row, int from, int to) const {
        int x = from;
        for (; x + kStep - 1 <= to; x += kStep)
            if (const unsigned m = many(row + x)) return x + std::countr_zero(m);
        if (x > to) return to + 1;
        if (x + kStep - 1 <= rowEnd) {
            const unsigned m = many(row + x) & ((1u << (to - x + 1)) - 1);
            return m ? x + std::countr_zero(m) : to + 1;
        }
        for (; x <= to; ++x)
            if (is(row[x])) return x;
        return to + 1;
    }
    // The first x in [from, to] whose pixel is open, or to + 1.
    int nextOpen(const Index* row, int from, int to) const {
        int x = from;
        for (; x + kStep - 1 <= to; x += kStep)
            if (const unsigned m = ~many(row + x) & 0xFFFFu) return x + std::countr_zero(m);
        if (x > to) return to + 1;
        if (x + kStep - 1 <= rowEnd) {
            const unsigned m = ~many(row + x) & ((1u << (to - x + 1)) - 1);
            return m ? x + std::countr_zero(m) : to + 1;
        }
        for (; x <= to; ++x)
            if (!is(row[x])) return x;
        return to + 1;
    }
    // The last x in [to, from] whose pixel is closed, or to - 1.
    int prevClosed(const Index* row, int from, int to) const {
        int x = from;
        for (; x - (kStep - 1) >= to; x -= kStep)
            if (const unsigned m = many(row + x - (kStep - 1)))
                return x - (kStep - 1) + (31 - std::countl_zero(m));
        if (x < to) return to - 1;
        if (x - (kStep - 1) >= 0) {
            // Bits for the pixels x - 15 .. x; only those from `to` on count.
            const int first = x - (kStep - 1);
            const unsigned m = many(row + first) & ~((1u << (to - first)) - 1);
            return m ? first + (31 - std::countl_zero(m)) : to - 1;
        }
        for (; x >= to; --x)
            if (is(row[x])) return x;
        return to - 1;
    }
};

}  // namespace

Pixel paletteColor(int index) {
    return kPalette[toIndex(index)];
}

void Rect::unite(const Rect& o) {
    if (o.empty()) return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(std::size_t(width_) * std::size_t(height_), kWhiteIndex),
      tilesX_((width_ + kTile - 1) >> kTileShift),
      tilesY_((height_ + kTile - 1) >> kTileShift),
      tiles_(std::size_t(tilesX_) * std::size_t(tilesY_), 0),
      tileRows_(std::size_t(tilesY_), 0) {
    whiteBackground_.reserve(tiles_.size());
    runs_.reserve(1024);
    octantX_.reserve(kOctantCacheLimit);
    damage_.reserve(std::size_t(tilesX_) * std::size_t(tilesY_));
}

Pixel Bitmap::pixel(int x, int y) const {
    return contains(x, y)
               ? paletteColor(pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)])
               : 0;
}

namespace {

// Byte k of every word of a colour table, as sixteen bytes a palette index
// looks up all at once.
struct ByteTables {
    alignas(16) std::uint8_t byte[4][kPaletteSize];
    explicit ByteTables(const Bitmap::ColourTable& table) {
        for (int i = 0; i < kPaletteSize; ++i)
            for (int k = 0; k < 4; ++k) byte[k][i] = std::uint8_t(table[std::size_t(i)] >> (8 * k));
    }
};

void expandRow(const Index* from, std::size_t n, const Bitmap::ColourTable& table,
               std::uint32_t* to) {
    for (std::size_t i = 0; i < n; ++i) to[i] = table[toIndex(from[i])];
}

// A repaint expands every pixel it shows, so this is most of what showing
// the bitmap costs beyond the copy: sixteen (or thirty-two) indices at a
// time look up each byte of their words, and the four results are
// interleaved into words.
#if defined(__wasm_simd128__)
constexpr int kWideLevel = 1;
int wideLevel() {
    return kWideLevel;
}
void expandRowWide(int, const Index* from, std::size_t n, const ByteTables& t,
                   const Bitmap::ColourTable& table, std::uint32_t* to) {
    const v128_t t0 = wasm_v128_load(t.byte[0]), t1 = wasm_v128_load(t.byte[1]);
    const v128_t t2 = wasm_v128_load(t.byte[2]), t3 = wasm_v128_load(t.byte[3]);
    const v128_t low = wasm_i8x16_splat(kPaletteSize - 1);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const v128_t v = wasm_v128_and(wasm_v128_load(from + i), low);
        const v128_t b0 = wasm_i8x16_swizzle(t0, v), b1 = wasm_i8x16_swizzle(t1, v);
        const v128_t b2 = wasm_i8x16_swizzle(t2, v), b3 = wasm_i8x16_swizzle(t3, v);
        const v128_t lo01 =
            wasm_i8x16_shuffle(b0, b1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const v128_t hi01 = wasm_i8x16_shuffle(b0, b1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                               14, 30, 15, 31);
        const v128_t lo23 =
            wasm_i8x16_shuffle(b2, b3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const v128_t hi23 = wasm_i8x16_shuffle(b2, b3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                               14, 30, 15, 31);
        wasm_v128_store(to + i, wasm_i16x8_shuffle(lo01, lo23, 0, 8, 1, 9, 2, 10, 3, 11));
        wasm_v128_store(to + i + 4, wasm_i16x8_shuffle(lo01, lo23, 4, 12, 5, 13, 6, 14, 7, 15));
        wasm_v128_store(to + i + 8, wasm_i16x8_shuffle(hi01, hi23, 0, 8, 1, 9, 2, 10, 3, 11));
        wasm_v128_store(to + i + 12, wasm_i16x8_shuffle(hi01, hi23, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    expandRow(from + i, n - i, table, to + i);
}
#elif defined(KUSABI_X86_WIDE)
// SSSE3 (every x86-64 processor since about 2008) and AVX2 (since about
// 2013), asked of the processor once.
int wideLevel() {
    static const int level = __builtin_cpu_supports("avx2")    ? 2
                             : __builtin_cpu_supports("ssse3") ? 1
                                                               : 0;
    return level;
}
__attribute__((target("ssse3"))) std::size_t expandSsse3(const Index* from, std::size_t n,
                                                         const ByteTables& t, std::uint32_t* to) {
    const auto* bytes = reinterpret_cast<const __m128i*>(t.byte);
    const __m128i t0 = _mm_load_si128(bytes), t1 = _mm_load_si128(bytes + 1);
    const __m128i t2 = _mm_load_si128(bytes + 2), t3 = _mm_load_si128(bytes + 3);
    const __m128i low = _mm_set1_epi8(kPaletteSize - 1);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), low);
        const __m128i b0 = _mm_shuffle_epi8(t0, v), b1 = _mm_shuffle_epi8(t1, v);
        const __m128i b2 = _mm_shuffle_epi8(t2, v), b3 = _mm_shuffle_epi8(t3, v);
        const __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
        const __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
        auto* out = reinterpret_cast<__m128i*>(to + i);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(lo01, lo23));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo01, lo23));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi01, hi23));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi01, hi23));
    }
    return i;
}
// The same in both 128-bit halves at once; the halves' results are then
// put back in order.
__attribute__((target("avx2"))) std::size_t expandAvx2(const Index* from, std::size_t n,
                                                       const ByteTables& t, std::uint32_t* to) {
    const auto* bytes = reinterpret_cast<const __m128i*>(t.byte);
    const __m256i t0 = _mm256_broadcastsi128_si256(_mm_load_si128(bytes));
    const __m256i t1 = _mm256_broadcastsi128_si256(_mm_load_si128(bytes + 1));
    const __m256i t2 = _mm256_broadcastsi128_si256(_mm_load_si128(bytes + 2));
    const __m256i t3 = _mm256_broadcastsi128_si256(_mm_load_si128(bytes + 3));
    const __m256i low = _mm256_set1_epi8(kPaletteSize - 1);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)), low);
        const __m256i b0 = _mm256_shuffle_epi8(t0, v), b1 = _mm256_shuffle_epi8(t1, v);
        const __m256i b2 = _mm256_shuffle_epi8(t2, v), b3 = _mm256_shuffle_epi8(t3, v);
        const __m256i lo01 = _mm256_unpacklo_epi8(b0, b1), hi01 = _mm256_unpackhi_epi8(b0, b1);
        const __m256i lo23 = _mm256_unpacklo_epi8(b2, b3), hi23 = _mm256_unpackhi_epi8(b2, b3);
        // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
        const __m256i a = _mm256_unpacklo_epi16(lo01, lo23), b = _mm256_unpackhi_epi16(lo01, lo23);
        const __m256i c = _mm256_unpacklo_epi16(hi01, hi23), d = _mm256_unpackhi_epi16(hi01, hi23);
        auto* out = reinterpret_cast<__m256i*>(to + i);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(c, d, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(a, b, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(c, d, 0x31));
    }
    return i + expandSsse3(from + i, n - i, t, to + i);
}
void expandRowWide(int level, const Index* from, std::size_t n, const ByteTables& t,
                   const Bitmap::ColourTable& table, std::uint32_t* to) {
    const std::size_t done = level >= 2 ? expandAvx2(from, n, t, to) : expandSsse3(from, n, t, to);
    expandRow(from + done, n - done, table, to + done);
}
#else
int wideLevel() {
    return 0;
}
void expandRowWide(int, const Index* from, std::size_t n, const ByteTables&,
                   const Bitmap::ColourTable& table, std::uint32_t* to) {
    expandRow(from, n, table, to);
}
#endif

}  // namespace

void Bitmap::expand(const Rect& r, const ColourTable& table, std::uint32_t* out,
                    std::size_t outStride) const {
    const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0);
    const int x1 = std::min(r.x1, width_ - 1), y1 = std::min(r.y1, height_ - 1);
    if (x0 > x1 || y0 > y1) return;
    const std::size_t n = std::size_t(x1 - x0 + 1);
    const int level = wideLevel();
    const ByteTables bytes(table);
    for (int y = y0; y <= y1; ++y) {
        const Index* from = pixels_.data() + std::size_t(y) * std::size_t(width_) + x0;
        std::uint32_t* to = out + std::size_t(y - r.y0) * outStride + std::size_t(x0 - r.x0);
        if (level > 0)
            expandRowWide(level, from, n, bytes, table, to);
        else
            expandRow(from, n, table, to);
    }
}

void Bitmap::plot(int x, int y, Index c) {
    if (contains(x, y)) pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c;
}

void Bitmap::span(int y, int xa, int xb, Index c) {
    if (y < 0 || y >= height_) return;
    xa = std::max(xa, 0);
    xb = std::min(xb, width_ - 1);
    if (xa > xb) return;
    Index* row = pixels_.data() + std::size_t(y) * std::size_t(width_);
    std::fill(row + xa, row + xb + 1, c);
}

KUSABI_OWN_STORES void Bitmap::touched(const Rect& r) {
    if (r.empty()) return;
    const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0);
    const int x1 = std::min(r.x1, width_ - 1), y1 = std::min(r.y1, height_ - 1);
    if (x0 > x1 || y0 > y1) return;
    for (int ty = y0 >> kTileShift; ty <= y1 >> kTileShift; ++ty)
        for (int tx = x0 >> kTileShift; tx <= x1 >> kTileShift; ++tx) markTile(tx, ty);
}

KUSABI_OWN_STORES void Bitmap::touchedSpan(int y, int xa, int xb) {
    std::uint8_t* row = tiles_.data() + std::size_t((y >> kTileShift) * tilesX_);
    for (int tx = xa >> kTileShift; tx <= xb >> kTileShift; ++tx) row[tx] = kDrawn | kDamaged;
    tileRows_[std::size_t(y >> kTileShift)] = kDrawn | kDamaged;
}

void Bitmap::line(double x1, double y1, double x2, double y2, int paletteIndex) {
    if (!finite(x1, y1, x2, y2) || width_ == 0 || height_ == 0) return;
    const Index c = toIndex(paletteIndex);
    if (drawWidth_ <= 1)
        thinLine(x1, y1, x2, y2, c, Rect{0, 0, width_ - 1, height_ - 1});
    else
        wideLine(x1, y1, x2, y2, drawWidth_, c);
}

void Bitmap::thinLineWithin(double x1, double y1, double x2, double y2, int paletteIndex,
                            const Rect& clip) {
    if (!finite(x1, y1, x2, y2)) return;
    const Rect r{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, width_ - 1),
                 std::min(clip.y1, height_ - 1)};
    if (r.empty()) return;
    thinLine(x1, y1, x2, y2, toIndex(paletteIndex), r);
}

// Bresenham without the walk: the pixel of major step i is computed
// directly, so only the steps that land inside the bitmap are visited and
// the clipped line sets exactly the pixels the full line would.
void Bitmap::thinLine(double x1, double y1, double x2, double y2, Index c, const Rect& clip) {
    i64 ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
    const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);

    // Work in (major, minor) coordinates, always walking towards larger
    // major values so a line and its reverse cover the same pixels.
    i64 a1 = xMajor ? ax : ay, b1 = xMajor ? ay : ax;
    i64 a2 = xMajor ? bx : by, b2 = xMajor ? by : bx;
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // The visible window on each axis: the bitmap, cut to the clip.
    const i64 majorFirst = xMajor ? clip.x0 : clip.y0, majorLast = xMajor ? clip.x1 : clip.y1;
    const i64 minorFirst = xMajor ? clip.y0 : clip.x0, minorLast = xMajor ? clip.y1 : clip.x1;
    const i64 steps = a2 - a1;  // <= 2^31
    const i64 rise = std::abs(b2 - b1);
    const i64 dir = b2 >= b1 ? 1 : -1;

    // Minor offset of step i: i * rise / steps rounded half up. Split into
    // quotient and remainder so nothing exceeds 2^62.
    auto offset = [&](i64 i) -> i64 {
        if (steps == 0) return 0;
        const i64 p = i * rise;
        const i64 q = p / steps, r = p % steps;
        return q + (2 * r >= steps ? 1 : 0);
    };

    i64 iLo = std::max<i64>(0, majorFirst - a1);
    i64 iHi = std::min<i64>(steps, majorLast - a1);
    if (iLo > iHi) return;

    // The offset never decreases with i, so the steps whose minor
    // coordinate lies inside the bitmap form one range; find its ends (most
    // lines already have them at the ends of the major range).
    const i64 offLo = dir > 0 ? minorFirst - b1 : b1 - minorLast;
    const i64 offHi = dir > 0 ? minorLast - b1 : b1 - minorFirst;
    if (offset(iLo) < offLo) {
        i64 lo = iLo, hi = iHi + 1;  // first i with offset(i) >= offLo
        while (lo < hi) {
            const i64 mid = lo + (hi - lo) / 2;
            if (offset(mid) >= offLo)
                hi = mid;
            else
                lo = mid + 1;
        }
        iLo = lo;
    }
    if (iLo <= iHi && offset(iHi) > offHi) {
        i64 lo = iLo - 1, hi = iHi;  // last i with offset(i) <= offHi
        while (lo < hi) {
            const i64 mid = hi - (hi - lo) / 2;
            if (offset(mid) <= offHi)
                lo = mid;
            else
                hi = mid - 1;
        }
        iHi = lo;
    }
    if (iLo > iHi) return;

    // Walk the visible steps incrementally from the first one, with the
    // classic Bresenham remainder: R = (2*i*rise + steps) mod (2*steps), and
    // the minor coordinate moves whenever R wraps. These are exactly the
    // offsets of offset(i), without a division per pixel. Every pixel is
    // inside the bitmap by construction.
    const i64 off = offset(iLo);
    i64 R = 0;
    if (steps != 0) {
        const i64 p = iLo * rise;
        const i64 r = p % steps;
        R = 2 * r + steps - (2 * r >= steps ? 2 * steps : 0);
    }
    const i64 twoRise = 2 * rise, twoSteps = 2 * steps;
    const i64 b0 = b1 + dir * off;
    const int x0 = int(xMajor ? a1 + iLo : b0), y0 = int(xMajor ? b0 : a1 + iLo);
    const int count = int(iHi - iLo) + 1;
    Index* px = pixels_.data() + std::ptrdiff_t(y0) * width_ + x0;
    // A tile column of steps at once, for skipping it whole: the wraps of R
    // they make and where R ends.
    const i64 tileWraps = steps == 0 ? 0 : kTile * twoRise / twoSteps;
    const i64 tileRest = steps == 0 ? 0 : kTile * twoRise % twoSteps;
    // White drawn over tiles that hold only white changes nothing and marks
    // nothing, so those stretches are stepped over. The erasing strokes of
    // the sectors run the whole length of a side, mostly over such tiles.
    const bool erasing = c == kWhiteIndex;
    // The walk goes one tile column of the major axis at a time and marks
    // each tile it changed once, with both coordinates kept to mark the
    // tiles the line crosses rather than its whole bounding box.
    auto walk = [&](int major, int minor, std::ptrdiff_t majorStride, std::ptrdiff_t minorStride,
                    auto tileAt) {
        const int minorStep = int(dir);
        for (int n = 0; n < count;) {
            const int majorTile = major >> kTileShift;
            const int len = std::min(count - n, kTile - (major & (kTile - 1)));
            if (erasing && len == kTile) {
                i64 nextR = R + tileRest, wraps = tileWraps;
                if (nextR >= twoSteps) nextR -= twoSteps, ++wraps;
                // The chunk's pixels lie between its first minor coordinate
                // and the next chunk's, which the clamp keeps on the bitmap.
                const i64 last = std::clamp<i64>(minor + dir * wraps, minorFirst, minorLast);
                if (holdsOnlyWhite(tileAt(majorTile, minor >> kTileShift)) &&
                    holdsOnlyWhite(tileAt(majorTile, int(last) >> kTileShift))) {
                    R = nextR;
                    px += kTile * majorStride + std::ptrdiff_t(wraps) * minorStride;
                    minor += int(dir * wraps);
                    major += kTile;
                    n += kTile;
                    continue;
                }
            }
            int minorTile = minor >> kTileShift;
            bool changed = false;
            for (int k = 0; k < len; ++k) {
                // A pixel that keeps its colour needs neither restoring nor
                // repainting: erasing strokes over white cost nothing later.
                if (*px != c) {
                    *px = c;
                    changed = true;
                }
                px += majorStride;
                R += twoRise;
                if (R >= twoSteps) {  // the slope is at most 1: one wrap at most
                    R -= twoSteps;
                    px += minorStride;
                    minor += minorStep;
                    if ((minor >> kTileShift) != minorTile) {
                        if (changed) markTile(tileAt(majorTile, minorTile));
                        changed = false;
                        minorTile = minor >> kTileShift;
                    }
                }
            }
            if (changed) markTile(tileAt(majorTile, minorTile));
            major += len;
            n += len;
        }
    };
    if (xMajor)
        walk(x0, y0, 1, std::ptrdiff_t(width_) * dir, [](int tx, int ty) { return Tile{tx, ty}; });
    else
        walk(y0, x0, width_, dir, [](int ty, int tx) { return Tile{tx, ty}; });
}

// The capsule of all points within width/2 of the segment, filled one row
// at a time. Each row's run is the union of the runs of the two end discs
// and of the band between them, which is one interval because the capsule is
// convex.
void Bitmap::wideLine(double x1, double y1, double x2, double y2, int width, Index c) {
    // Centred on a pixel, an even width would reach w/2 pixels to both sides:
    // w + 1 across. Through the pixel corner up and left of each point every
    // pixel centre is a half-pixel off w/2 on a level or upright cut, so the
    // band is exactly w across there, and the end discs are w across too.
    const double shift = width % 2 == 0 ? -0.5 : 0.0;
    // End points are whole or half pixels below 2^30, so the products below
    // are at most about 2^62 and their rounding stays far under a pixel.
    const double px = double(toPixel(x1)) + shift, py = double(toPixel(y1)) + shift;
    const double qx = double(toPixel(x2)) + shift, qy = double(toPixel(y2)) + shift;
    const double r = width / 2.0;

    const double dx = qx - px, dy = qy - py;
    const double len2 = dx * dx + dy * dy;
    const double len = std::sqrt(len2);
    const double r2 = r * r;

    const int yFirst = int(std::max(0.0, std::ceil(std::min(py, qy) - r)));
    const int yLast = int(std::min(double(height_ - 1), std::floor(std::max(py, qy) + r)));

    for (int y = yFirst; y <= yLast; ++y) {
        const double yy = y;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto disc = [&](double cx, double cy) {
            const double t = r2 - (yy - cy) * (yy - cy);
            if (t < 0.0) return;
            const double h = std::sqrt(t);
            lo = std::min(lo, cx - h);
            hi = std::max(hi, cx + h);
        };
        disc(px, py);
        disc(qx, qy);

        if (len2 > 0.0) {
            // Band: distance to the carrier line at most r, and the foot of
            // the perpendicular between the ends. Both are linear in x.
            const double v = yy - py;
            double uLo = -HUGE_VAL, uHi = HUGE_VAL;
            bool ok = true;
            auto within = [&](double k, double a, double b) {  // a <= k*u <= b
                if (k == 0.0) {
                    ok = ok && a <= 0.0 && 0.0 <= b;
                    return;
                }
                double e = a / k, f = b / k;
                if (k < 0.0) std::swap(e, f);
                uLo = std::max(uLo, e);
                uHi = std::min(uHi, f);
            };
            within(dy, dx * v - r * len, dx * v + r * len);
            within(dx, -dy * v, len2 - dy * v);
            if (ok && uLo <= uHi) {
                lo = std::min(lo, px + uLo);
                hi = std::max(hi, px + uHi);
            }
        }

        if (!(lo <= hi)) continue;
        const double xa = std::max(0.0, std::ceil(lo));
        const double xb = std::min(double(width_ - 1), std::floor(hi));
        if (xa > xb) continue;
        span(y, int(xa), int(xb), c);
        touchedSpan(y, int(xa), int(xb));
    }
}

void Bitmap::circle(double cx, double cy, int radius, int paletteIndex) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || radius < 0 || width_ == 0 || height_ == 0)
        return;
    const Index c = toIndex(paletteIndex);
    // A centre this far out is off by more than any radius, so the clamp
    // changes nothing visible; r*r still fits since radius < 2^31.
    const double far = 8589934592.0;  // 2^33
    const i64 x0 = toPixel(cx, far), y0 = toPixel(cy, far);
    const i64 r = radius;
    if (x0 + r < 0 || x0 - r >= width_ || y0 + r < 0 || y0 - r >= height_) return;

    auto put = [&](i64 x, i64 y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        plot(int(x), int(y), c);
        markPixel(int(x), int(y));
    };
    if (r == 0) {
        put(x0, y0);
        return;
    }

    // The sectors draw the same small circle eight times a run: its first
    // octant is kept, and a circle wholly inside needs no bounds checks.
    if (r <= kOctantCacheLimit && x0 - r >= 0 && y0 - r >= 0 && x0 + r < width_ &&
        y0 + r < height_) {
        if (octantRadius_ != r) {
            octantX_.clear();
            for (i64 y = 0;; ++y) {
                const i64 x = circleX(r, y);
                if (x < y) break;
                octantX_.push_back(int(x));
            }
            octantRadius_ = int(r);
        }
        const int cx0 = int(x0), cy0 = int(y0);
        auto set = [&](int x, int y) {
            Index& p = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
            if (p == c) return;
            p = c;
            markPixel(int(x), int(y));
        };
        for (int y = 0; y < int(octantX_.size()); ++y) {
            const int x = octantX_[std::size_t(y)];
            set(cx0 + x, cy0 + y), set(cx0 - x, cy0 + y), set(cx0 + x, cy0 - y),
                set(cx0 - x, cy0 - y);
            set(cx0 + y, cy0 + x), set(cx0 - y, cy0 + x), set(cx0 + y, cy0 - x),
                set(cx0 - y, cy0 - x);
        }
        return;
    }

    // The first octant runs y = 0..yEnd with x = circleX(y) >= y.
    i64 yEnd = 0;
    {
        i64 lo = 0, hi = r;
        while (lo < hi) {
            const i64 mid = hi - (hi - lo) / 2;
            if (circleX(r, mid) >= mid)
                lo = mid;
            else
                hi = mid - 1;
        }
        yEnd = lo;
    }

    // Each of the eight mirror images moves one screen axis by y, so only
    // the y whose image lands on that axis inside the bitmap are visited:
    // the time depends on the bitmap, not on the radius.
    for (int k = 0; k < 8; ++k) {
        const i64 sx = (k & 1) ? -1 : 1;
        const i64 sy = (k & 2) ? -1 : 1;
        const bool swapped = (k & 4) != 0;
        // Screen coordinate driven by y: centre + s*y within [0, extent).
        const i64 centre = swapped ? x0 : y0;
        const i64 s = swapped ? sx : sy;
        const i64 extent = swapped ? width_ : height_;
        i64 from = s > 0 ? -centre : centre - (extent - 1);
        i64 to = s > 0 ? extent - 1 - centre : centre;
        from = std::max<i64>(from, 0);
        to = std::min(to, yEnd);
        for (i64 y = from; y <= to; ++y) {
            const i64 x = circleX(r, y);
            if (swapped)
                put(x0 + sx * y, y0 + sy * x);
            else
                put(x0 + sx * x, y0 + sy * y);
        }
    }
}

// Scanline border fill over whole runs: a run of open pixels is taken (set
// to the marker, recorded) the moment it is found, and later looks for open
// runs in the rows above and below it. The row it was found from is looked
// at only beyond the run that found it, which is taken already. Pixels that
// already carry the fill colour are still part of the region and are passed
// through, so the region is coloured only once it is complete.
KUSABI_OWN_STORES void Bitmap::floodFill(int x, int y, int borderPaletteIndex) {
    if (fillStyle_ != FillStyle::Solid || !contains(x, y)) return;
    const Index border = toIndex(borderPaletteIndex);
    const Index fill = toIndex(fillColor_);
    const std::size_t w = std::size_t(width_);
    Index* const px = pixels_.data();
    if (px[std::size_t(y) * w + std::size_t(x)] == border) return;

    // The marker no palette index can be doubles as the visited mark: the
    // region may already hold the fill colour, so the fill colour itself
    // cannot serve.
    constexpr Index kVisited = kPaletteSize;
    const Closed closed{border, kVisited, width_ - 1};
    const int last = width_ - 1, height = height_;

    runs_.clear();
    // A run found is taken at once: marked visited, its tiles drawn on, and
    // recorded with the run it was found from.
    auto take = [this, px, w](int ry, int xl, int xr, int dy, int pl, int pr) KUSABI_OWN_STORES {
        fillRun(px + std::size_t(ry) * w + std::size_t(xl), std::size_t(xr - xl + 1), kVisited);
        touchedSpan(ry, xl, xr);
        runs_.push_back({xl, xr, ry, dy, pl, pr});
    };
    {
        // The seed's run was found from nowhere: as if from the row below,
        // by a run just past its right end, so that both rows next to it
        // are looked at whole.
        Index* row = px + std::size_t(y) * w;
        const int xl = closed.prevClosed(row, x, 0) + 1, xr = closed.nextClosed(row, x, last) - 1;
        take(y, xl, xr, -1, xr + 1, xr);
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const Run r = runs_[i];  // a copy: taking runs may move the vector
        // Every open run that meets the row ahead along [x0, x1], and the
        // row it was found from past the finder's ends, each taken whole.
        // One loop rather than three calls keeps everything in registers.
        for (int k = 0; k < 3; ++k) {
            const int ry = k == 0 ? r.y + r.dy : r.y - r.dy;
            const int a = k == 2 ? r.parent1 + 1 : r.x0;
            const int b = k == 1 ? r.parent0 - 1 : r.x1;
            if (ry < 0 || ry >= height || a > b) continue;
            const int dy = k == 0 ? r.dy : -r.dy;
            Index* row = px + std::size_t(ry) * w;
            for (int o = closed.nextOpen(row, a, b); o <= b;) {
                const int xl = o == a ? closed.prevClosed(row, a - 1, 0) + 1 : o;
                const int xr = closed.nextClosed(row, o, last) - 1;
                take(ry, xl, xr, dy, r.x0, r.x1);
                o = closed.nextOpen(row, xr + 2, b);
            }
        }
    }
    for (const Run& r : runs_)
        fillRun(px + std::size_t(r.y) * w + std::size_t(r.x0), std::size_t(r.x1 - r.x0 + 1), fill);
}

KUSABI_OWN_STORES void Bitmap::clear() {
    // What the loops need, in locals: their stores are of bytes, which may
    // alias any member, so each member would be read again after every one.
    const std::size_t w = std::size_t(width_);
    const int tilesX = tilesX_, tilesY = tilesY_;
    Index* const pixels = pixels_.data();
    const Index* const background = background_.empty() ? nullptr : background_.data();
    std::uint8_t* const tiles = tiles_.data();
    std::uint8_t* const tileRows = tileRows_.data();
    for (int ty = 0; ty < tilesY; ++ty) {
        if (!(tileRows[ty] & kDrawn)) continue;
        tileRows[ty] = kDamaged;
        std::uint8_t* row = tiles + std::size_t(ty * tilesX);
        for (int tx = 0; tx < tilesX; ++tx) {
            if (!(row[tx] & kDrawn)) continue;
            // Runs of drawn tiles are restored as one block of pixels. A
            // short gap of tiles not drawn on is restored with them, which
            // changes none of its pixels and costs less than a second run.
            int end = tx;
            for (int next = tx + 1; next < tilesX && next <= end + 1 + kClearGap; ++next)
                if (row[next] & kDrawn) end = next;
            const int x0 = tx << kTileShift;
            const int x1 = std::min(((end + 1) << kTileShift), width_);
            const int y0 = ty << kTileShift;
            const int y1 = std::min(((ty + 1) << kTileShift), height_);
            const std::size_t count = std::size_t(x1 - x0);
            const std::size_t first = std::size_t(y0) * w + std::size_t(x0);
            if (!background)
                fillBlock(pixels + first, w, y1 - y0, count, kWhiteIndex);
            else
                copyBlock(pixels + first, background + first, w, y1 - y0, count);
            // Its drawn tiles are now only damaged; the gap's keep their
            // flags. Without a branch, which would keep the compiler from
            // doing it sixteen tiles at a time.
            static_assert(kDamaged == kDrawn << 1);
            for (int t = tx; t <= end; ++t)
                row[t] = std::uint8_t((row[t] | (row[t] & kDrawn) << 1) & ~kDrawn);
            tx = end;
        }
    }
}

void Bitmap::setBackgroundFromCurrent() {
    background_ = pixels_;  // reuses the buffer after the first time
    whiteBackground_.assign(tiles_.size(), 1);
    for (int y = 0; y < height_; ++y) {
        const Index* row = pixels_.data() + std::size_t(y) * std::size_t(width_);
        for (int x = 0; x < width_; ++x)
            if (row[x] != kWhiteIndex)
                whiteBackground_[std::size_t((y >> kTileShift) * tilesX_ + (x >> kTileShift))] = 0;
    }
    // Nothing differs from the background now.
    for (auto& t : tiles_) t &= std::uint8_t(~kDrawn);
    for (auto& t : tileRows_) t &= std::uint8_t(~kDrawn);
}

const std::vector<Rect>& Bitmap::takeDamage() {
    damage_.clear();
    // Runs of damaged tiles, one row of tiles at a time; a run continues a
    // run of the row just above when it has the same ends.
    std::size_t above = 0, aboveEnd = 0;
    for (int ty = 0; ty < tilesY_; ++ty) {
        std::uint8_t& rowFlag = tileRows_[std::size_t(ty)];
        const std::size_t rowStart = damage_.size();
        if (rowFlag & kDamaged) {
            rowFlag &= std::uint8_t(~kDamaged);
            std::uint8_t* row = tiles_.data() + std::size_t(ty * tilesX_);
            const int y0 = ty << kTileShift, y1 = std::min(y0 + kTile, height_) - 1;
            for (int tx = 0; tx < tilesX_; ++tx) {
                if (!(row[tx] & kDamaged)) continue;
                int end = tx;
                while (end + 1 < tilesX_ && (row[end + 1] & kDamaged)) ++end;
                for (int t = tx; t <= end; ++t) row[t] &= std::uint8_t(~kDamaged);
                const Rect r{tx << kTileShift, y0, std::min((end + 1) << kTileShift, width_) - 1,
                             y1};
                bool merged = false;
                for (std::size_t i = above; i < aboveEnd && !merged; ++i) {
                    Rect& d = damage_[i];
                    if (d.x0 == r.x0 && d.x1 == r.x1 && d.y1 + 1 == r.y0) {
                        d.y1 = r.y1;
                        merged = true;
                    }
                }
                if (!merged) damage_.push_back(r);
                tx = end;
            }
        }
        // Candidates for the next row: this row's new runs and the runs
        // above that this row extended.
        above = std::min(above, rowStart);
        aboveEnd = damage_.size();
        while (above < aboveEnd && damage_[above].y1 < (ty << kTileShift)) ++above;
    }
    return damage_;
}

}  // namespace paint
