#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace paint {

// A colour as 0xFFRRGGBB.
using Pixel = std::uint32_t;

// What the bitmap holds for a pixel: its index in the palette. Every colour
// it draws is a palette colour, so one byte a pixel is all it needs (a
// quarter of the colours' memory), and a shell shows it through the palette
// as a colour table (QImage::Format_Indexed8) without a copy.
using Index = std::uint8_t;

// The classic 16-colour palette, addressed by index 0..15.
Pixel paletteColor(int index);
inline constexpr int kPaletteSize = 16;

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 9;
inline constexpr int kGreen = 10;
inline constexpr int kRed = 12;
inline constexpr int kWhite = 15;

// Inclusive pixel rectangle; empty when x0 > x1 or y0 > y1.
struct Rect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x0 > x1 || y0 > y1; }
    void unite(const Rect& o);
    void unite(int x, int y) { unite(Rect{x, y, x, y}); }
};

enum class FillStyle { Transparent, Solid };

// The persistent drawing surface. Every primitive clips to the bitmap, never
// writes outside it, and takes time bounded by the bitmap's size (not by the
// coordinates), so a vertex dragged a million pixels away costs nothing extra.
// Nothing here allocates after construction.
class Bitmap {
public:
    Bitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The palette indices, a row after another, bytesPerLine() apart.
    const Index* data() const { return pixels_.data(); }
    int bytesPerLine() const { return width_ * int(sizeof(Index)); }

    // The pixel's colour. Out-of-range reads answer 0, which no palette
    // colour is (black is never a fill seed anyway).
    Pixel pixel(int x, int y) const;

    // The pixels of `r` that lie on the bitmap as the words of `table`, one
    // per palette index: pixel (x, y) at out[(y - r.y0) * outStride + x - r.x0].
    // Each shell names its own layout of a colour this way.
    using ColourTable = std::array<std::uint32_t, kPaletteSize>;
    void expand(const Rect& r, const ColourTable& table, std::uint32_t* out,
                std::size_t outStride) const;
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Draw settings, as the surface keeps them between calls.
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }
    FillStyle fillStyle() const { return fillStyle_; }
    void setFillStyle(FillStyle s) { fillStyle_ = s; }
    int fillColor() const { return fillColor_; }
    void setFillColor(int paletteIndex) { fillColor_ = paletteIndex; }

    // A line from the first point to the second in the current draw width.
    // Width 1 is a Bresenham line: the same call with another colour covers
    // exactly the same pixels. Wider lines are the set of pixels whose centre
    // lies within width/2 of the segment (round ends and joins): w pixels
    // across a level or upright stroke. For an even width the segment runs
    // through the pixel corner up and left of each point: a level stroke has
    // w/2 rows above the point's row and w/2 - 1 below it.
    void line(double x1, double y1, double x2, double y2, int paletteIndex);

    // Only the pixels inside `clip` of the one-pixel line `line` would draw
    // from the same points: exactly those, whatever the draw width.
    void thinLineWithin(double x1, double y1, double x2, double y2, int paletteIndex,
                        const Rect& clip);

    // A one-pixel circle outline (midpoint algorithm, 8-connected).
    void circle(double cx, double cy, int radius, int paletteIndex);

    // Border fill: with the fill colour, when the fill style is solid, every
    // pixel 4-connected to the seed without crossing a pixel of the border
    // colour. Nothing happens if the seed is outside or has the border colour.
    void floodFill(int x, int y, int borderPaletteIndex);

    // Back to the background: white, or the background picture once set.
    // Restores only the tiles drawn on since the last clear; the result is
    // the same as restoring every pixel.
    void clear();
    void setBackgroundFromCurrent();
    bool hasBackground() const { return !background_.empty(); }

    // The area changed since the last call, as rectangles of 16-pixel
    // tiles; the view repaints only those. Valid until the next call.
    const std::vector<Rect>& takeDamage();

private:
    void plot(int x, int y, Index c);           // bounds-checked
    void span(int y, int xa, int xb, Index c);  // clipped horizontal run
    void thinLine(double x1, double y1, double x2, double y2, Index c, const Rect& clip);
    void wideLine(double x1, double y1, double x2, double y2, int width, Index c);
    void touched(const Rect& r);
    void touchedSpan(int y, int xa, int xb);  // a run inside the bitmap

    int width_, height_;
    std::vector<Index> pixels_;
    std::vector<Index> background_;  // empty: plain white

    int drawWidth_ = 1;
    FillStyle fillStyle_ = FillStyle::Transparent;
    int fillColor_ = kBlack;

    // Each 16 x 16 tile knows whether it was drawn on since the last clear
    // (a clear restores only those) and whether it changed since it was last
    // shown (the view repaints only those).
    static constexpr int kTileShift = 4;
    static constexpr int kTile = 1 << kTileShift;
    static constexpr std::uint8_t kDrawn = 1, kDamaged = 2;
    int tilesX_, tilesY_;
    std::vector<std::uint8_t> tiles_;
    std::vector<std::uint8_t> tileRows_;  // the flags of any tile in the row
    void markTile(int tx, int ty) {
        tiles_[std::size_t(ty * tilesX_ + tx)] = kDrawn | kDamaged;
        tileRows_[std::size_t(ty)] = kDrawn | kDamaged;
    }
    void markPixel(int x, int y) { markTile(x >> kTileShift, y >> kTileShift); }
    struct Tile {
        int tx, ty;
    };
    void markTile(Tile t) { markTile(t.tx, t.ty); }
    // A tile not drawn on since the last clear holds the background.
    bool holdsOnlyWhite(Tile t) const {
        const std::size_t i = std::size_t(t.ty * tilesX_ + t.tx);
        return !(tiles_[i] & kDrawn) && (background_.empty() || whiteBackground_[i]);
    }
    std::vector<std::uint8_t> whiteBackground_;  // per tile, while a background is set
    std::vector<Rect> damage_;

    // The flood fill's runs, in the order they were found; kept between fills.
    struct Run {
        int x0, x1, y;
        int dy;                // the way from the run that found it
        int parent0, parent1;  // that run's ends
    };
    std::vector<Run> runs_;

    // First octant of the last small circle drawn: x for y = 0, 1, ...
    static constexpr int kOctantCacheLimit = 256;
    std::vector<int> octantX_;
    int octantRadius_ = -1;
};

}  // namespace paint
