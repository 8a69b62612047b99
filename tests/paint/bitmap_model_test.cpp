// The bitmap's shortcuts (white strokes stepping over tiles that hold only
// white, the fill taking whole runs sixteen pixels at a time, a clear joining
// runs of tiles across gaps) against a plain model that visits every pixel:
// the same pixels, and the same damage, tile for tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "paint/Bitmap.h"

namespace {

using paint::Bitmap;
using paint::FillStyle;
using paint::paletteColor;
using paint::Pixel;
using paint::Rect;

constexpr int kTile = 16;
const Pixel kWhitePx = 0xFFFFFFFFu;

// Every pixel of the bitmap, and per 16-pixel tile whether it was drawn on
// since the last clear and whether it changed since the damage was taken.
struct Model {
    Model(int w, int h)
        : w(w),
          h(h),
          px(std::size_t(w) * std::size_t(h), kWhitePx),
          tilesX((w + kTile - 1) / kTile),
          tilesY((h + kTile - 1) / kTile),
          drawn(std::size_t(tilesX * tilesY), 0),
          damaged(drawn) {}

    int w, h;
    std::vector<Pixel> px, background;
    int tilesX, tilesY;
    std::vector<char> drawn, damaged;

    std::size_t tile(long long x, long long y) const {
        return std::size_t((y / kTile) * tilesX + x / kTile);
    }
    Pixel& at(long long x, long long y) { return px[std::size_t(y * w + x)]; }
    void touch(long long x, long long y) { drawn[tile(x, y)] = damaged[tile(x, y)] = 1; }
    bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < w && y < h; }

    // Every step of the line, one at a time; a pixel that keeps its colour
    // marks nothing.
    void thinLine(double fx1, double fy1, double fx2, double fy2, Pixel c) {
        const long long x1 = std::llround(std::floor(fx1 + 0.5)),
                        y1 = std::llround(std::floor(fy1 + 0.5));
        const long long x2 = std::llround(std::floor(fx2 + 0.5)),
                        y2 = std::llround(std::floor(fy2 + 0.5));
        const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
        long long a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
        long long a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
        if (a2 < a1) std::swap(a1, a2), std::swap(b1, b2);
        const long long steps = a2 - a1, rise = std::llabs(b2 - b1), dir = b2 >= b1 ? 1 : -1;
        for (long long i = 0; i <= steps; ++i) {
            const long long off = steps == 0 ? 0 : (2 * i * rise + steps) / (2 * steps);
            const long long a = a1 + i, b = b1 + dir * off;
            const long long x = xMajor ? a : b, y = xMajor ? b : a;
            if (!inside(x, y) || at(x, y) == c) continue;
            at(x, y) = c;
            touch(x, y);
        }
    }

    // Breadth first over single pixels; every pixel of the region is taken,
    // whatever colour it had.
    void fill(int sx, int sy, Pixel border, Pixel colour) {
        if (!inside(sx, sy) || at(sx, sy) == border) return;
        std::vector<char> seen(px.size(), 0);
        std::deque<std::pair<int, int>> todo{{sx, sy}};
        seen[std::size_t(sy * w + sx)] = 1;
        std::vector<std::pair<int, int>> region;
        while (!todo.empty()) {
            const auto [x, y] = todo.front();
            todo.pop_front();
            region.push_back({x, y});
            const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (!inside(nx[k], ny[k])) continue;
                const std::size_t i = std::size_t(ny[k] * w + nx[k]);
                if (seen[i] || px[i] == border) continue;
                seen[i] = 1;
                todo.push_back({nx[k], ny[k]});
            }
        }
        for (const auto& [x, y] : region) {
            at(x, y) = colour;
            touch(x, y);
        }
    }

    void clear() {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (drawn[tile(x, y)])
                    at(x, y) = background.empty() ? kWhitePx : background[std::size_t(y * w + x)];
        for (std::size_t t = 0; t < drawn.size(); ++t)
            if (drawn[t]) drawn[t] = 0, damaged[t] = 1;
    }

    void setBackground() {
        background = px;
        std::fill(drawn.begin(), drawn.end(), 0);
    }

    // What the real bitmap drew with a primitive the model does not repeat
    // (circles), with the tiles it marked as drawn on.
    void copy(const Bitmap& b, const std::vector<char>& marked) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = b.pixel(x, y);
        for (std::size_t t = 0; t < marked.size(); ++t)
            if (marked[t]) drawn[t] = 1;
    }
};

std::vector<char> damagedTiles(Bitmap& b, const Model& m) {
    std::vector<char> tiles(m.damaged.size(), 0);
    for (const Rect& r : b.takeDamage())
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) tiles[m.tile(x, y)] = 1;
    return tiles;
}

void expectSame(Bitmap& b, Model& m, const std::string& what) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            ASSERT_EQ(b.pixel(x, y), m.at(x, y)) << what << " at (" << x << ", " << y << ")";
    const std::vector<char> tiles = damagedTiles(b, m);
    for (std::size_t t = 0; t < tiles.size(); ++t)
        ASSERT_EQ(tiles[t], m.damaged[t])
            << what << ": damage of tile (" << t % std::size_t(m.tilesX) << ", "
            << t / std::size_t(m.tilesX) << ")";
    std::fill(m.damaged.begin(), m.damaged.end(), 0);
}

// Both sides of one step of a scenario.
struct Pair {
    Bitmap b;
    Model m;
    Pair(int w, int h) : b(w, h), m(w, h) {
        b.setFillStyle(FillStyle::Solid);
        b.setDrawWidth(1);
    }
    void line(double x1, double y1, double x2, double y2, int colour) {
        b.line(x1, y1, x2, y2, colour);
        m.thinLine(x1, y1, x2, y2, paletteColor(colour));
    }
    void fill(int x, int y, int border, int colour) {
        b.setFillColor(colour);
        b.floodFill(x, y, border);
        m.fill(x, y, paletteColor(border), paletteColor(colour));
    }
    // Circles are not the model's: what they change and mark is taken
    // from the bitmap, the damage up to them compared first.
    void circle(double x, double y, int r, int colour) {
        expectSame(b, m, "before a circle");
        b.circle(x, y, r, colour);
        m.copy(b, damagedTiles(b, m));
    }
    void clear() {
        b.clear();
        m.clear();
    }
    void setBackground() {
        b.setBackgroundFromCurrent();
        m.setBackground();
    }
};

// ------------------------------------------------- named cases, by hand

struct Scenario {
    const char* name;
    int w, h;
    void (*run)(Pair&);
};

std::ostream& operator<<(std::ostream& os, const Scenario& s) {
    return os << s.name;
}

const Scenario kScenarios[] = {
    // A long erasing stroke over tiles that hold only white changes nothing.
    {"white_over_white", 802, 626, [](Pair& p) { p.line(100, 500, 600, 150, paint::kWhite); }},
    // ... but it cuts through whatever was drawn since the clear: a kept
    // sector (nonClear), a memo stroke, in any tile along its length.
    {"white_through_strokes", 802, 626,
     [](Pair& p) {
         p.circle(350, 330, 40, paint::kBlue);
         p.fill(350, 330, paint::kBlue, paint::kBlue);
         p.line(0, 610, 801, 0, paint::kGreen);
         p.line(100, 500, 600, 150, paint::kWhite);
         p.line(600, 150, 100, 500, paint::kWhite);
     }},
    // A background picture is what a clear brings back: the tiles are not
    // drawn on, yet they are not white, so the stroke must cut through it.
    {"white_through_background", 802, 626,
     [](Pair& p) {
         p.fill(5, 5, paint::kBlack, paint::kRed);
         p.line(40, 600, 790, 10, paint::kWhite);
         p.setBackground();
         p.clear();
         p.line(100, 500, 600, 150, paint::kWhite);
         p.line(650, 500, 550, 350, paint::kWhite);
         p.clear();
     }},
    // A background with white and coloured tiles, steep and level strokes,
    // both ways and both slopes.
    {"white_over_mixed_background", 300, 200,
     [](Pair& p) {
         p.circle(150, 100, 60, paint::kBlue);
         p.fill(150, 100, paint::kBlue, paint::kRed);
         p.setBackground();
         p.clear();
         p.line(0, 0, 299, 199, paint::kWhite);
         p.line(299, 0, 0, 199, paint::kWhite);
         p.line(150, -500, 151, 700, paint::kWhite);
         p.line(-500, 99, 800, 101, paint::kWhite);
     }},
    // A clear joins runs of drawn tiles across short gaps; the gap's tiles
    // are not damaged by it.
    {"clear_across_gaps", 200, 40,
     [](Pair& p) {
         for (int x : {3, 35, 83, 131, 190}) p.line(x, 2, x, 37, paint::kBlue);
         p.setBackground();
         p.line(3, 20, 199, 20, paint::kGreen);
         p.line(66, 0, 66, 39, paint::kRed);
         p.clear();
         p.clear();
     }},
    // Runs that meet the finder's row beyond its ends, both ways: a comb
    // whose teeth hang down and up, filled from the spine.
    {"fill_comb", 61, 45,
     [](Pair& p) {
         for (int x = 0; x < 61; x += 4) p.line(x, 3, x, 41, paint::kBlack);
         p.line(0, 22, 60, 22, paint::kWhite);
         p.fill(30, 22, paint::kBlack, paint::kBlue);
     }},
    // A spiral: the fill turns back on itself in every direction.
    {"fill_spiral", 67, 53,
     [](Pair& p) {
         int x0 = 1, y0 = 1, x1 = 65, y1 = 51;
         while (x1 - x0 > 4 && y1 - y0 > 4) {
             p.line(x0, y0, x1, y0, paint::kBlack);
             p.line(x1, y0, x1, y1, paint::kBlack);
             p.line(x1, y1, x0 + 2, y1, paint::kBlack);
             p.line(x0 + 2, y1, x0 + 2, y0 + 2, paint::kBlack);
             x0 += 2, y0 += 2, x1 -= 2, y1 -= 2;
             p.line(x0, y0, x0 + 1, y0, paint::kBlack);
         }
         p.fill(0, 0, paint::kBlack, paint::kGreen);
     }},
    // Rows of every width from 1 to 9 around the four-pixel steps, and a
    // region that already holds the fill colour in places.
    {"fill_narrow_rows", 9, 30,
     [](Pair& p) {
         for (int y = 0; y < 30; y += 3) p.line(y % 9, y, 8, y, paint::kBlack);
         p.line(2, 1, 2, 28, paint::kBlue);
         p.fill(0, 1, paint::kBlack, paint::kBlue);
     }},
    {"fill_one_column", 1, 37, [](Pair& p) { p.fill(0, 20, paint::kBlack, paint::kRed); }},
    {"fill_one_row", 37, 1,
     [](Pair& p) {
         p.line(9, 0, 9, 0, paint::kBlack);
         p.fill(20, 0, paint::kBlack, paint::kRed);
         p.fill(3, 0, paint::kBlack, paint::kBlue);
     }},
};

class BitmapModel : public ::testing::TestWithParam<Scenario> {};

TEST_P(BitmapModel, SamePixelsAndDamage) {
    Pair p(GetParam().w, GetParam().h);
    GetParam().run(p);
    expectSame(p.b, p.m, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapModel, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ random sequences

struct Size {
    int w, h;
};

std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.w << "x" << s.h;
}

class BitmapModelRandom : public ::testing::TestWithParam<Size> {};

// Lines in every colour (white among them, long and short, some from far
// off), circles, fills anywhere with any border, clears and background
// pictures, compared after every step.
TEST_P(BitmapModelRandom, SamePixelsAndDamageAfterEveryStep) {
    const auto [w, h] = GetParam();
    Pair p(w, h);
    std::mt19937 rng(unsigned(w * 1000 + h));
    auto real = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
    auto whole = [&](int a, int b) { return std::uniform_int_distribution<>(a, b)(rng); };
    const int colours[] = {paint::kBlack, paint::kBlue,  paint::kGreen,
                           paint::kRed,   paint::kWhite, paint::kWhite};
    auto colour = [&] { return colours[whole(0, 5)]; };
    for (int step = 0; step < 400; ++step) {
        const int op = whole(0, 19);
        if (op < 9) {
            const double far = whole(0, 7) == 0 ? 40 : 1;
            const double x1 = real(-20, w + 20) * far, y1 = real(-20, h + 20) * far;
            p.line(x1, y1, real(-20, w + 20), real(-20, h + 20), colour());
        } else if (op < 12) {
            p.circle(real(-10, w + 10), real(-10, h + 10), whole(0, 40), colour());
        } else if (op < 16) {
            p.fill(whole(-1, w), whole(-1, h), colour(), colour());
        } else if (op < 19) {
            p.clear();
        } else if (whole(0, 3) == 0) {
            p.setBackground();
        }
        expectSame(p.b, p.m, "step " + std::to_string(step) + " op " + std::to_string(op));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapModelRandom,
                         ::testing::Values(Size{802, 626}, Size{160, 96}, Size{97, 53},
                                           Size{33, 17}, Size{5, 70}, Size{70, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace
