// The bitmap's runs of stores where WebAssembly has code of its own: the
// fill's runs and the clear's blocks of tiles go sixteen bytes at a time with
// the last store overlapping the one before, below sixteen two words that
// overlap, and from 256 on memset. Every length around those edges, at
// several places along a row and at the bitmap's right and bottom edges,
// each checked pixel for pixel over the whole bitmap (a store beyond its run
// shows as a wrong pixel elsewhere). Built natively and as WebAssembly.
//
// usage: web_bitmap_runs
// prints: "bitmap runs: N cases" and exits 0, or the first wrong pixel and exits 1
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "paint/Bitmap.h"

namespace {

using paint::Bitmap;
using paint::Pixel;

constexpr int kW = 802,
              kH = 626;  // the canvas: its last tile column is 2 pixels, its last tile row 2 rows
constexpr int kTile = 16;

int cases = 0;

// Every pixel as `expected` says, or the first that is not, named.
bool same(const Bitmap& b, const std::vector<Pixel>& expected, const std::string& what) {
    ++cases;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Pixel want = expected[std::size_t(y * b.width() + x)];
            if (b.pixel(x, y) != want) {
                std::printf("%s: pixel (%d, %d) is %08x, not %08x\n", what.c_str(), x, y,
                            unsigned(b.pixel(x, y)), unsigned(want));
                return false;
            }
        }
    return true;
}

void dot(Bitmap& b, int x, int y, int colour) {
    b.line(x, y, x, y, colour);
}

// A row of one pixel's height between two full black lines, closed by a
// black pixel at each end: the fill from its first pixel is one run of n.
bool fillRuns() {
    Bitmap b(kW, 8);
    b.setFillStyle(paint::FillStyle::Solid);
    b.setFillColor(paint::kBlue);
    std::vector<Pixel> expected(std::size_t(kW * 8), paint::paletteColor(paint::kWhite));
    std::vector<int> lengths;
    for (int n = 1; n <= 40; ++n) lengths.push_back(n);
    for (int n = 120; n <= 136; ++n) lengths.push_back(n);
    for (int n = 238; n <= 274; ++n) lengths.push_back(n);
    for (int n = 795; n <= kW; ++n) lengths.push_back(n);
    for (int n : lengths)
        for (int x : {0, 1, 7, 15, 16, 17, 333, kW - n}) {
            if (x < 0 || x + n > kW) continue;
            b.line(0, 2, kW - 1, 2, paint::kBlack);
            b.line(0, 4, kW - 1, 4, paint::kBlack);
            if (x > 0) dot(b, x - 1, 3, paint::kBlack);
            if (x + n < kW) dot(b, x + n, 3, paint::kBlack);
            b.floodFill(x, 3, paint::kBlack);
            auto at = [&](int px, int py) -> Pixel& { return expected[std::size_t(py * kW + px)]; };
            for (int px = 0; px < kW; ++px)
                at(px, 2) = at(px, 4) = paint::paletteColor(paint::kBlack);
            for (int px = 0; px < kW; ++px)
                at(px, 3) = paint::paletteColor(px >= x && px < x + n        ? paint::kBlue
                                                : px == x - 1 || px == x + n ? paint::kBlack
                                                                             : paint::kWhite);
            const std::string what =
                "a run of " + std::to_string(n) + " from x " + std::to_string(x);
            if (!same(b, expected, "the fill of " + what)) return false;
            // And the clear takes it all back.
            b.clear();
            for (int py : {2, 3, 4})
                for (int px = 0; px < kW; ++px) at(px, py) = paint::paletteColor(paint::kWhite);
            if (!same(b, expected, "the clear after " + what)) return false;
        }
    return true;
}

// Runs of k drawn tiles, from tile column t, in the first tile row (16 rows)
// and the last (2 rows), restored to white or to a background picture of
// every colour.
bool clearBlocks(bool withBackground) {
    Bitmap b(kW, kH);
    std::vector<Pixel> expected(std::size_t(kW * kH), paint::paletteColor(paint::kWhite));
    if (withBackground) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int colour = (x * 7 + y * 3) % paint::kPaletteSize;
                dot(b, x, y, colour);
                expected[std::size_t(y * kW + x)] = paint::paletteColor(colour);
            }
        b.setBackgroundFromCurrent();
    }
    const int tilesX = (kW + kTile - 1) / kTile, tilesY = (kH + kTile - 1) / kTile;
    for (int ty : {0, 7, tilesY - 1})
        for (int k = 1; k <= 18; ++k)
            for (int t : {0, 3, tilesX - k}) {
                if (t < 0 || t + k > tilesX) continue;
                const int x0 = t * kTile, x1 = std::min((t + k) * kTile, kW) - 1;
                const int y0 = ty * kTile, y1 = std::min(y0 + kTile, kH) - 1;
                // Every pixel of the run drawn on, so that a pixel the clear
                // leaves out shows.
                for (int y = y0; y <= y1; ++y)
                    b.line(x0, y, x1, y, (y + k) % 2 ? paint::kRed : paint::kGreen);
                b.clear();
                if (!same(
                        b, expected,
                        std::string(withBackground ? "the clear to the background" : "the clear") +
                            " of " + std::to_string(k) + " tiles from tile (" + std::to_string(t) +
                            ", " + std::to_string(ty) + ")"))
                    return false;
            }
    return true;
}

}  // namespace

int main() {
    if (!fillRuns() || !clearBlocks(false) || !clearBlocks(true)) return 1;
    std::printf("bitmap runs: %d cases\n", cases);
    return 0;
}
