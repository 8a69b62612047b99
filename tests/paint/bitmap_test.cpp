/*
 * Checks paint::Bitmap from outside, by drawing and then reading the pixels back. Thin lines and
 * circles are compared with slow step-by-step references, wide lines with the distance to their
 * segment, and fills, clears, damage and table expansion with pictures worked out in the tests.
 * Masks and snapshots share one row-by-row order, so they can be compared directly. Damage
 * accumulates until takeDamage hands it over, so tests that judge a single step on a used bitmap
 * empty it first.
 */
#include "paint/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using paint::Bitmap;
using paint::FillStyle;
using paint::paletteColor;
using paint::Pixel;
using paint::Rect;

// Opaque 0xAARRGGBB words. The helpers compare whole words, so each must equal what paletteColor
// returns for the matching paint colour.
const Pixel kWhitePx = 0xFFFFFFFFu;
const Pixel kBlackPx = 0xFF000000u;
const Pixel kRedPx = 0xFFFF0000u;
const Pixel kBluePx = 0xFF0000FFu;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every pixel's colour, row after row.
std::vector<Pixel> snapshot(const Bitmap& b) {
    // Pixel (x, y) lands at y * width + x, the index windowOf and expectDamageCovers use too;
    // another loop order here would break those comparisons.
    std::vector<Pixel> px;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) px.push_back(b.pixel(x, y));
    return px;
}

int count(const Bitmap& b, Pixel c) {
    // Takes a full snapshot on each call, so it suits one check per picture, not one per pixel.
    const auto px = snapshot(b);
    return int(std::count(px.begin(), px.end(), c));
}

bool allWhite(const Bitmap& b) {
    // Holds for a bitmap without pixels as well, since both sides are then 0.
    return count(b, kWhitePx) == b.width() * b.height();
}

// Which pixels carry colour c, as a flat mask.
std::vector<bool> maskOf(const Bitmap& b, Pixel c) {
    // A mask drops the colour itself, so two drawings in different colours can be checked for the
    // same shape.
    std::vector<bool> m;
    for (Pixel p : snapshot(b)) m.push_back(p == c);
    return m;
}

long long roundPx(double v) {
    // Halves go up: 1.5 gives 2 and -0.5 gives 0. The clamp to 2^30 either way comes first, so
    // 1e12 and infinity become 1073741824 and the cast stays in range. NaN passes through
    // std::clamp unchanged, so callers must give numbers.
    return (long long)std::floor(std::clamp(v, -1073741824.0, 1073741824.0) + 0.5);
}

// Plain incremental Bresenham over every step, walking towards the larger
// major coordinate; minor offsets round half up.
void referenceLine(double fx1, double fy1, double fx2, double fy2,
                   const std::function<void(long long, long long)>& put) {
    long long x1 = roundPx(fx1), y1 = roundPx(fy1), x2 = roundPx(fx2), y2 = roundPx(fy2);
    // A slope of exactly 45 degrees counts as x-major.
    const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
    long long a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    long long a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
    // Ordering the ends makes the walk the same for a line and its reverse, so halfway points
    // round to the same side whichever end is named first.
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const long long steps = a2 - a1, rise = std::llabs(b2 - b1), dir = b2 >= b1 ? 1 : -1;
    // err gains twice the rise per step, and the minor coordinate moves once it reaches steps.
    // With 4 steps and a rise of 1, err runs 2, 4 and the move comes after the second pixel, so
    // the offsets are 0, 0, 1, 1, 1: the exact half in the middle goes up.
    long long b = b1, err = 0;
    for (long long a = a1; a <= a2; ++a) {
        if (xMajor)
            put(a, b);
        else
            put(b, a);
        err += 2 * rise;
        // For a single point steps and rise are both 0; the guard keeps b still and the loop ends
        // after one put.
        if (err >= steps && steps > 0) {
            b += dir;
            err -= 2 * steps;
        }
    }
}

// The classic incremental midpoint circle.
void referenceCircle(double fcx, double fcy, long long r,
                     const std::function<void(long long, long long)>& put) {
    const long long cx = roundPx(fcx), cy = roundPx(fcy);
    // Walks one octant from (r, 0) until y passes x; the sign of d decides whether x steps inwards
    // along with y. Radius 2 starts at d = -1: (2, 0) is put, d becomes 2, (2, 1) is put, then x
    // drops to 1 while y is 2 and the walk ends. Radius 0 puts just the centre.
    long long x = r, y = 0, d = 1 - r;
    while (x >= y) {
        for (int k = 0; k < 4; ++k) {
            // The two bits of k pick the signs and the second put swaps the offsets, which gives
            // the eight mirror images. Pixels on the axes and diagonals are put more than once,
            // which a mask absorbs.
            const long long sx = (k & 1) ? -1 : 1, sy = (k & 2) ? -1 : 1;
            put(cx + sx * x, cy + sy * y);
            put(cx + sx * y, cy + sy * x);
        }
        ++y;
        if (d < 0) {
            d += 2 * y + 1;
        } else {
            --x;
            d += 2 * (y - x) + 1;
        }
    }
}

// Hands draw a put function that drops whatever lies outside the w by h window, and returns the
// mask in the order of maskOf. The reference walks the whole shape and each pixel is tested alone,
// so the expected answer involves no clipping arithmetic of its own.
std::vector<bool> windowOf(
    int w, int h,
    const std::function<void(const std::function<void(long long, long long)>&)>& draw) {
    std::vector<bool> m(std::size_t(w) * std::size_t(h), false);
    draw([&](long long x, long long y) {
        if (x >= 0 && y >= 0 && x < w && y < h) m[std::size_t(y * w + x)] = true;
    });
    return m;
}

// Distance from (px, py) to the segment, in extended precision so huge end
// points do not blur the answer.
long double segmentDistance(long double px, long double py, long double ax, long double ay,
                            long double bx, long double by) {
    // t is the foot of the perpendicular as a share of the segment. Clamping it to 0..1 measures
    // points past an end to that end, which makes the ends round. A segment of length 0 would
    // divide by zero, so t stays 0 and the distance is to the point itself.
    const long double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    long double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp<long double>(t, 0, 1);
    const long double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// Every pixel clearly inside the capsule is set, every one clearly outside
// is not; pixels within a hair of the edge may go either way. An even width
// has its segment through the pixel corner up and left of the points.
void expectCapsule(const Bitmap& b, double x1, double y1, double x2, double y2, int width,
                   Pixel c) {
    // For a level line of width 6 at row 10, r is 3 and the segment runs at 9.5: rows 7 to 12 are
    // at most 2.5 away and set, rows 6 and 13 are 3.5 away and not. Width 25 has r = 12.5 around
    // the pixel centre.
    const long double r = width / 2.0L;
    const long double s = width % 2 == 0 ? -0.5L : 0.0L;
    int wrong = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const long double d = segmentDistance(x, y, roundPx(x1) + s, roundPx(y1) + s,
                                                  roundPx(x2) + s, roundPx(y2) + s);
            const bool set = b.pixel(x, y) == c;
            if ((d < r - 1e-6L && !set) || (d > r + 1e-6L && set)) {
                // Only the first five pixels are reported one by one; the count goes on, so the
                // check below sees the full number.
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " distance " << double(d);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

void expectDamageCovers(const std::vector<Rect>& damage, const std::vector<Pixel>& before,
                        const Bitmap& b) {
    const auto after = snapshot(b);
    // Rect bounds are inclusive, so the far corner must stay below the width and height, not equal
    // them.
    for (const Rect& d : damage) {
        EXPECT_FALSE(d.empty());
        EXPECT_GE(d.x0, 0);
        EXPECT_GE(d.y0, 0);
        EXPECT_LT(d.x1, b.width());
        EXPECT_LT(d.y1, b.height());
    }
    int outside = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(b.width()) + std::size_t(x);
            bool inside = false;
            for (const Rect& d : damage)
                inside = inside || (x >= d.x0 && x <= d.x1 && y >= d.y0 && y <= d.y1);
            // The check goes one way: a changed pixel must lie in some rectangle, while a
            // rectangle may also cover pixels that kept their colour.
            if (before[i] != after[i] && !inside) ++outside;
        }
    EXPECT_EQ(outside, 0) << "changed pixels outside the damage";
}

// A closed rectangle outline from thin lines.
void box(Bitmap& b, int x0, int y0, int x1, int y1, int colour) {
    // The corners are inclusive: box(b, 5, 5, 14, 14, ...) leaves an interior of 8 by 8, or 64
    // pixels. The draw width must be 1 at the call, since line uses whatever width is set.
    b.line(x0, y0, x1, y0, colour);
    b.line(x1, y0, x1, y1, colour);
    b.line(x1, y1, x0, y1, colour);
    b.line(x0, y1, x0, y0, colour);
}

// ---------------------------------------------------------------- palette

TEST(BitmapPalette, ClassicColours) {
    struct Case {
        int index;
        unsigned r, g, b;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {9, 0, 0, 255},      {10, 0, 255, 0},
        {12, 255, 0, 0},    {15, 255, 255, 255}, {1, 0, 0, 128},
        {7, 192, 192, 192}, {8, 128, 128, 128},  {14, 255, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Index 7, for example, gives 0xFFC0C0C0: 192 is 0xC0 in each channel, under full alpha.
        EXPECT_EQ(paletteColor(c.index), 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b);
    }
    EXPECT_EQ(paletteColor(paint::kBlue), paletteColor(9));
    EXPECT_EQ(paletteColor(paint::kWhite), paletteColor(15));
}

TEST(BitmapPalette, OutOfRangeIndexGivesAPaletteColour) {
    std::vector<Pixel> palette;
    for (int i = 0; i < 16; ++i) palette.push_back(paletteColor(i));
    // Which colour comes back is left open, as long as it is one of the sixteen. Negative values
    // matter because -1 % 16 is -1 in C++, and the smallest int cannot be negated.
    for (int i :
         {16, 17, 255, -1, -16, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(i);
        EXPECT_NE(std::find(palette.begin(), palette.end(), paletteColor(i)), palette.end());
    }
}

TEST(BitmapBasics, StartsWhiteWithDefaultSettings) {
    Bitmap b(802, 626);
    EXPECT_EQ(b.width(), 802);
    EXPECT_EQ(b.height(), 626);
    // One byte per pixel at this width, although pixel answers with a 32-bit colour.
    EXPECT_EQ(b.bytesPerLine(), 802);
    EXPECT_TRUE(allWhite(b));
    EXPECT_EQ(b.drawWidth(), 1);
    EXPECT_EQ(b.fillStyle(), FillStyle::Transparent);
    EXPECT_EQ(b.fillColor(), 0);
    EXPECT_FALSE(b.hasBackground());
    EXPECT_TRUE(b.takeDamage().empty());
    // Outside the bitmap pixel answers 0, which differs from black, 0xFF000000, by its alpha.
    EXPECT_EQ(b.pixel(-1, 0), 0u);
    EXPECT_EQ(b.pixel(802, 0), 0u);
    EXPECT_EQ(b.pixel(0, 626), 0u);
}

// ------------------------------------------------------ line determinism

struct LineCase {
    const char* name;
    double x1, y1, x2, y2;
    int width;
    bool visible;  // touches the 40x30 test bitmap
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) {
    return os << c.name;
}

class BitmapLineErase : public ::testing::TestWithParam<LineCase> {};

// An outline is erased by drawing it again in white, so another colour must
// cover exactly the same pixels.
TEST_P(BitmapLineErase, SameCallAnotherColourCoversSamePixels) {
    const LineCase& c = GetParam();
    Bitmap b(40, 30);
    b.setDrawWidth(c.width);
    b.line(c.x1, c.y1, c.x2, c.y2, paint::kBlack);
    const auto black = maskOf(b, kBlackPx);
    // Without this check a case that drew nothing by mistake would pass the comparisons below.
    EXPECT_EQ(count(b, kBlackPx) > 0, c.visible);

    b.line(c.x1, c.y1, c.x2, c.y2, paint::kRed);
    // The red mask equals the earlier black one only if the second call covers each black pixel
    // and no other.
    EXPECT_EQ(maskOf(b, kRedPx), black);

    b.line(c.x1, c.y1, c.x2, c.y2, paint::kWhite);
    EXPECT_TRUE(allWhite(b));

    // The reversed call covers the same pixels too.
    b.line(c.x2, c.y2, c.x1, c.y1, paint::kBlack);
    EXPECT_EQ(maskOf(b, kBlackPx), black);
}

// The test bitmap is 40 by 30. below_bitmap runs along row 30, the first one outside, and
// wide6_off ends at (-10, -20), too far away for a reach of 3. Lines with an infinite or NaN
// coordinate are expected to draw nothing, so their visible is false.
const LineCase kEraseCases[] = {
    {"shallow", 2, 3, 37, 11, 1, true},
    {"steep", 5, 1, 9, 28, 1, true},
    {"diagonal", 0, 0, 29, 29, 1, true},
    {"antidiagonal", 39, 0, 10, 29, 1, true},
    {"reversed", 37, 11, 2, 3, 1, true},
    {"halfway_ties", 1.5, 2.5, 20.5, 9.5, 1, true},
    {"fractions", 3.3, 4.7, 31.2, 22.49, 1, true},
    {"degenerate_point", 7, 7, 7, 7, 1, true},
    {"horizontal", -5, 12, 50, 12, 1, true},
    {"vertical", 17, -5, 17, 50, 1, true},
    {"off_bitmap", -50, -50, -10, 100, 1, false},
    {"below_bitmap", -10, 30, 50, 30, 1, false},
    {"through_from_far", -300, -170, 250, 190, 1, true},
    {"huge_1e6", -1e6, -3e5, 1e6, 3e5 + 7, 1, true},
    {"huge_1e12", -1e12, 15, 1e12, 14, 1, true},
    {"huge_steep_1e12", 20, -1e12, 21, 1e12, 1, true},
    {"infinite", 0, 0, kInf, 10, 1, false},
    {"nan", kNaN, 0, 10, 10, 1, false},
    {"wide3", 3, 3, 30, 20, 3, true},
    {"wide6_diagonal", 2, 27, 27, 2, 6, true},
    {"wide15_partly_off", -10, 5, 60, 25, 15, true},
    {"wide25_point", 20, 15, 20, 15, 25, true},
    {"wide25_huge", -1e12, -1e12, 1e12, 1e12, 25, true},
    {"wide6_off", -40, -40, -10, -20, 6, false},
    {"wide15_nan", 5, 5, kNaN, 5, 15, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, BitmapLineErase, ::testing::ValuesIn(kEraseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------- clipping vs reference

// Clipping may not change a single pixel inside the bitmap compared to the
// whole line walked step by step.
TEST(BitmapThinLine, ClippedMatchesReferenceBresenham) {
    // A small window keeps the full comparison of some 1500 lines cheap.
    const int W = 23, H = 17;
    struct L {
        double x1, y1, x2, y2;
    };
    // Hand-picked lines first: corner to corner, just past an edge, and long ones crossing the
    // window at a shallow or steep slope. The reference takes two million steps from -1e6 to 1e6,
    // so much larger values belong in tests that do not walk the line.
    std::vector<L> lines = {
        {0, 0, 22, 16},         {22, 0, 0, 16},           {-1, -1, 23, 17},
        {-1, 0, -1, 16},        {0, -1, 22, -1},          {22, 0, 22, 16},
        {-5, 8, 27, 9},         {11, -40, 12, 60},        {-1e6, -1e6 + 3, 1e6, 1e6 - 5},
        {-1e6, 8, 1e6, 9},      {3, -1e6, 4, 1e6},        {-7e5, 1e5, 11, 8},
        {0.5, 0.5, 21.5, 15.5}, {-0.5, -0.5, 22.5, 16.5},
    };
    std::mt19937 rng(12345);
    // The range reaches 60 pixels before the window and more than 50 past it, so a line may need
    // clipping at both ends, at one or at neither.
    std::uniform_real_distribution<double> near(-60.0, 80.0);
    std::uniform_int_distribution<int> grid(-60, 80);
    for (int i = 0; i < 1500; ++i) {
        // Odd rounds use fractions, which bring in the rounding of end points; even rounds put the
        // ends exactly on pixels.
        if (i % 2)
            lines.push_back({near(rng), near(rng), near(rng), near(rng)});
        else
            lines.push_back(
                {double(grid(rng)), double(grid(rng)), double(grid(rng)), double(grid(rng))});
    }
    for (const L& l : lines) {
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " -> " << l.x2 << "," << l.y2);
        Bitmap b(W, H);
        b.line(l.x1, l.y1, l.x2, l.y2, paint::kBlack);
        const auto expected =
            windowOf(W, H, [&](const auto& put) { referenceLine(l.x1, l.y1, l.x2, l.y2, put); });
        // Stops at the first line that differs; the trace above names its end points.
        ASSERT_EQ(maskOf(b, kBlackPx), expected);
    }
}

TEST(BitmapThinLine, EightConnectedWithBothEnds) {
    struct L {
        int x1, y1, x2, y2;
    };
    const L lines[] = {
        {1, 1, 18, 5},    {2, 18, 6, 0},   {0, 0, 19, 19}, {19, 3, 0, 4},
        {10, 10, 10, 10}, {4, 15, 15, 15}, {7, 0, 7, 19},  {0, 19, 13, 2},
    };
    for (const L& l : lines) {
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " -> " << l.x2 << "," << l.y2);
        Bitmap b(20, 20);
        b.line(l.x1, l.y1, l.x2, l.y2, paint::kBlack);
        EXPECT_EQ(b.pixel(l.x1, l.y1), kBlackPx);
        EXPECT_EQ(b.pixel(l.x2, l.y2), kBlackPx);

        // One pixel per step along the major axis, neighbours at most one
        // apart across it: an 8-connected path with no extra pixels.
        const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
        const bool xMajor = dx >= dy;
        // The longer side decides: (1, 1) to (18, 5) has 17 steps and so 18 pixels.
        EXPECT_EQ(count(b, kBlackPx), std::max(dx, dy) + 1);
        int previous = -1;
        // At each position along the major axis the whole other axis is scanned, so an extra pixel
        // in that column or row is noticed as well as a missing one.
        for (int a = std::min(xMajor ? l.x1 : l.y1, xMajor ? l.x2 : l.y2);
             a <= std::max(xMajor ? l.x1 : l.y1, xMajor ? l.x2 : l.y2); ++a) {
            int found = -1, hits = 0;
            for (int m = 0; m < 20; ++m)
                if (b.pixel(xMajor ? a : m, xMajor ? m : a) == kBlackPx) {
                    found = m;
                    ++hits;
                }
            ASSERT_EQ(hits, 1) << "major " << a;
            // previous is -1 until the first position has been read, when there is nothing to
            // compare with.
            if (previous >= 0) {
                EXPECT_LE(std::abs(found - previous), 1) << "major " << a;
            }
            previous = found;
        }
    }
}

// Huge coordinates cost no more than small ones, and still land right.
TEST(BitmapThinLine, HugeCoordinatesAreClippedNotWalked) {
    Bitmap b(802, 626);
    // This is the line y = x, so it enters at (0, 0) and leaves through the bottom row at (625,
    // 625): 626 pixels.
    b.line(-1e9, -1e9, 1e9, 1e9, paint::kBlack);
    EXPECT_EQ(count(b, kBlackPx), 626);
    for (int i = 0; i < 626; ++i) ASSERT_EQ(b.pixel(i, i), kBlackPx) << i;

    Bitmap h(802, 626);
    h.line(-1e12, 300, 1e12, 300, paint::kBlack);
    h.line(400, 1e15, 400, -1e15, paint::kBlack);
    // The level and the upright line cross at (400, 300), which counts once, hence the - 1.
    EXPECT_EQ(count(h, kBlackPx), 802 + 626 - 1);
    EXPECT_EQ(h.pixel(0, 300), kBlackPx);
    EXPECT_EQ(h.pixel(801, 300), kBlackPx);
    EXPECT_EQ(h.pixel(400, 0), kBlackPx);
    EXPECT_EQ(h.pixel(400, 625), kBlackPx);
}

// ---------------------------------------------------------- wide lines

TEST(BitmapWideLine, Width25HorizontalBandWithRoundEnds) {
    Bitmap b(100, 70);
    b.setDrawWidth(25);
    b.line(20, 30, 60, 30, paint::kBlack);
    // Band: 25 rows centred on the segment between the end points.
    for (int x : {20, 40, 60}) {
        // Rows 18 to 42, which is 12 on either side of row 30, make 25.
        int rows = 0;
        for (int y = 0; y < 70; ++y) rows += b.pixel(x, y) == kBlackPx;
        EXPECT_EQ(rows, 25) << "column " << x;
        EXPECT_EQ(b.pixel(x, 18), kBlackPx);
        EXPECT_EQ(b.pixel(x, 42), kBlackPx);
    }
    // Round ends: the centre row reaches 12 past each end, the edge rows
    // only 3 (sqrt(12.5^2 - 12^2) = 3.5), and the square corners stay empty.
    EXPECT_EQ(b.pixel(8, 30), kBlackPx);
    EXPECT_EQ(b.pixel(7, 30), kWhitePx);
    EXPECT_EQ(b.pixel(72, 30), kBlackPx);
    EXPECT_EQ(b.pixel(73, 30), kWhitePx);
    EXPECT_EQ(b.pixel(17, 18), kBlackPx);
    EXPECT_EQ(b.pixel(16, 18), kWhitePx);
    // This pixel is 12 left of and 12 above the end point, about 17 away, so it is outside the
    // radius of 12.5.
    EXPECT_EQ(b.pixel(8, 18), kWhitePx);
    EXPECT_EQ(b.pixel(72, 42), kWhitePx);
    // The spot checks above pin single edges; this one holds the rest of the surface to the same
    // shape.
    expectCapsule(b, 20, 30, 60, 30, 25, kBlackPx);
}

TEST(BitmapWideLine, Width3IsAThreeRowBlockOneBeyondEachEnd) {
    Bitmap b(20, 20);
    b.setDrawWidth(3);
    b.line(5, 10, 15, 10, paint::kBlack);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The reach is 1.5, so the corner pixel (4, 9), about 1.41 from the end (5, 10), is
            // set, while (3, 10), 2 away, is not. At this width the round ends therefore come out
            // square.
            const bool expected = y >= 9 && y <= 11 && x >= 4 && x <= 16;
            ASSERT_EQ(b.pixel(x, y) == kBlackPx, expected) << x << "," << y;
        }
}

// A pen of width w is w pixels across. Cut a long stroke across its middle,
// far from the round ends, by columns (mostly level strokes) or rows (mostly
// upright ones): every cut is one run of pixels. Level and upright strokes
// hold exactly w in each cut, from w/2 (rounded down) before the segment; a
// slanted cut meets the band obliquely, so its run times the cosine of the
// slant (the width measured square to the stroke) is within a pixel of w.
struct Direction {
    const char* name;
    int dx, dy;
};
// Each pair is a step that the test multiplies by 60 both ways from the centre: (3, 1) gives a
// stroke from (20, 140) to (380, 260).
const Direction kDirections[] = {
    {"level", 1, 0},         {"upright", 0, 1}, {"diagonal", 1, 1},
    {"antidiagonal", 1, -1}, {"shallow", 3, 1}, {"steep", 1, -3},
};
std::ostream& operator<<(std::ostream& os, const Direction& d) {
    return os << d.name;
}

class BitmapPenBand : public ::testing::TestWithParam<std::tuple<int, Direction>> {};

TEST_P(BitmapPenBand, StrokeIsItsWidthAcross) {
    const auto [width, d] = GetParam();
    // With k = 60 the longest stroke reaches 180 pixels either way, so it stays on the 400-pixel
    // surface with its round ends, while the cuts keep within 20 of the centre.
    const int size = 400, cx = 200, cy = 200, k = 60;
    Bitmap b(size, size);
    b.setDrawWidth(width);
    b.line(cx - k * d.dx, cy - k * d.dy, cx + k * d.dx, cy + k * d.dy, paint::kBlack);

    // Cutting across the longer axis means that a cut meets the band at 45 degrees or more, which
    // keeps the runs short and countable.
    const bool byColumns = std::abs(d.dx) >= std::abs(d.dy);
    const double cosSlant = (byColumns ? std::abs(d.dx) : std::abs(d.dy)) / std::hypot(d.dx, d.dy);
    const bool square = d.dx == 0 || d.dy == 0;
    for (int t = -20; t <= 20; ++t) {
        SCOPED_TRACE(testing::Message() << "cut " << t);
        int n = 0, first = size, last = -1;
        for (int m = 0; m < size; ++m) {
            const bool set =
                byColumns ? b.pixel(cx + t, m) == kBlackPx : b.pixel(m, cy + t) == kBlackPx;
            if (!set) continue;
            ++n;
            first = std::min(first, m);
            last = std::max(last, m);
        }
        // An empty cut fails here too: first stays 400 and last stays -1, so the left side is -400
        // while n is 0.
        ASSERT_EQ(last - first + 1, n) << "not one run";
        if (square) {
            const int pointRow = byColumns ? cy : cx;  // the row or column of the points
            EXPECT_EQ(n, width);
            // Width 25 starts at 200 - 12 = 188. Width 6 covers 197 to 202, three pixels before
            // the points and two after, which matches the half-pixel shift in expectCapsule.
            EXPECT_EQ(first, pointRow - width / 2);
        } else {
            // For the shallow stroke the cosine is 3 / sqrt(10), about 0.949, so at width 25 a run
            // of 26 or 27 pixels passes (24.7 and 25.6), while 25 or 28 fails.
            EXPECT_GE(n * cosSlant, width - 1) << n << " pixels";
            EXPECT_LE(n * cosSlant, width + 1) << n << " pixels";
        }
    }
}

// Four widths times six directions make 24 tests, with names such as w25_shallow.
INSTANTIATE_TEST_SUITE_P(Pens, BitmapPenBand,
                         ::testing::Combine(::testing::Values(3, 6, 15, 25),
                                            ::testing::ValuesIn(kDirections)),
                         [](const auto& info) {
                             std::string name = "w";  // see test_support::shownAs
                             name += std::to_string(std::get<0>(info.param)) + "_" +
                                     std::get<1>(info.param).name;
                             return name;
                         });

struct WideCase {
    const char* name;
    double x1, y1, x2, y2;
    int width;
};

std::ostream& operator<<(std::ostream& os, const WideCase& c) {
    return os << c.name;
}

class BitmapWideShape : public ::testing::TestWithParam<WideCase> {};

TEST_P(BitmapWideShape, PixelsWithinHalfWidthOfSegment) {
    const WideCase& c = GetParam();
    Bitmap b(61, 47);
    b.setDrawWidth(c.width);
    b.line(c.x1, c.y1, c.x2, c.y2, paint::kBlack);
    expectCapsule(b, c.x1, c.y1, c.x2, c.y2, c.width, kBlackPx);
}

// Several cases sit right at the limit of the reach: at x = -7 a width of 15 reaches 7.5 and so
// touches column 0, while at x = -13 a width of 25 reaches 12.5 and misses it. For the huge ones
// expectCapsule clamps the far ends through roundPx before it measures.
const WideCase kWideCases[] = {
    {"w3_diagonal", 4, 4, 40, 30, 3},
    {"w6_steep", 30, 2, 36, 44, 6},
    {"w6_vertical_ties", 20, 5, 20, 40, 6},
    {"w6_3_4_5_ties", 10, 10, 40, 50, 6},
    {"w15_shallow_reversed", 55, 20, 3, 28, 15},
    {"w25_point_disc", 30, 23, 30, 23, 25},
    {"w6_point_disc", 30, 23, 30, 23, 6},
    {"w15_point_at_corner", 0, 0, 0, 0, 15},
    {"w25_partly_off", -20, -10, 35, 60, 25},
    {"w15_outside_reaching_in", -7, -30, -7, 80, 15},
    {"w25_just_out_of_reach", -13, -30, -13, 80, 25},
    {"w3_fractions", 2.4, 3.6, 50.5, 40.49, 3},
    {"w25_huge_diagonal", -1e9, -1e9, 1e9, 1e9, 25},
    {"w15_huge_steep", 20, -1e12, 45, 1e12, 15},
    {"w25_huge_shallow_near_end", -1e12, 10, 40, 30, 25},
    {"w6_huge_steep_visible_end", 5, -1e9, 6, 30, 6},
    {"w6_visible_start_huge_steep", 6, 30, 5, -987654321, 6},
    {"w25_visible_start_huge_shallow", 40, 31, -987654323, 7, 25},
    {"w15_visible_start_huge_slanted", 30, 20, 987654329, -123456789, 15},
};

INSTANTIATE_TEST_SUITE_P(Wide, BitmapWideShape, ::testing::ValuesIn(kWideCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapWideLine, HugeEndPointsOnFullSurface) {
    Bitmap b(802, 626);
    b.setDrawWidth(25);
    b.line(-1e9, 300, 1e9, 300, paint::kBlack);
    // Rows 288 to 312 over the full width; the round ends lie far outside and take nothing away.
    EXPECT_EQ(count(b, kBlackPx), 802 * 25);
    for (int x : {0, 400, 801}) {
        EXPECT_EQ(b.pixel(x, 288), kBlackPx);
        EXPECT_EQ(b.pixel(x, 312), kBlackPx);
        EXPECT_EQ(b.pixel(x, 287), kWhitePx);
        EXPECT_EQ(b.pixel(x, 313), kWhitePx);
    }
    Bitmap d(802, 626);
    d.setDrawWidth(15);
    d.line(-1e9, 1e9, 1e9, -1e9, paint::kRed);
    // The stroke follows y = -x and meets the bitmap only at its top left corner, where pixels
    // with x + y up to 10 lie within 7.5 of it (10 / sqrt(2) is about 7.07).
    expectCapsule(d, -1e9, 1e9, 1e9, -1e9, 15, kRedPx);
}

// --------------------------------------------------------------- circles

TEST(BitmapCircle, MatchesMidpointReferenceWhenClipped) {
    const int W = 40, H = 30;
    struct C {
        double cx, cy;
        int r;
    };
    // The huge radii are chosen so that an edge still shows: a centre at row 1000015 with radius
    // 1000000 has its top at row 15, and -700000 + 700020 puts the rightmost pixel in column 20.
    const C circles[] = {
        {20, 15, 30},
        {20, 15, 10},
        {0, 0, 30},
        {39, 29, 7},
        {-5, 15, 12},
        {20, -30, 30},
        {20.5, 14.5, 9},
        {10.4, 7.6, 3},
        {5, 5, 0},
        {5, 5, 1},
        {5, 5, 2},
        {60, 15, 25},
        {20, 1000015, 1000000},
        {-700000, 15, 700020},
        {20, 15, 1000},
        {-31, 15, 30},
    };
    for (const C& c : circles) {
        SCOPED_TRACE(::testing::Message() << c.cx << "," << c.cy << " r" << c.r);
        Bitmap b(W, H);
        b.circle(c.cx, c.cy, c.r, paint::kBlack);
        // A circle that encloses the window, or misses it as {-31, 15, 30} does by one column,
        // gives an empty mask, and the bitmap has to agree.
        const auto expected =
            windowOf(W, H, [&](const auto& put) { referenceCircle(c.cx, c.cy, c.r, put); });
        ASSERT_EQ(maskOf(b, kBlackPx), expected);
    }
}

TEST(BitmapCircle, Radius30OutlineIsClosedSymmetricAndHoldsAFill) {
    Bitmap b(81, 81);
    b.setFillStyle(FillStyle::Solid);  // an outline all the same
    b.setFillColor(paint::kRed);
    b.circle(40, 40, 30, paint::kBlack);
    EXPECT_EQ(b.pixel(40, 40), kWhitePx);

    const int n = count(b, kBlackPx);
    EXPECT_GT(n, 160);  // about 8 * 30 / sqrt(2)
    EXPECT_LT(n, 180);
    EXPECT_EQ(b.pixel(70, 40), kBlackPx);
    EXPECT_EQ(b.pixel(40, 10), kBlackPx);

    int neighbourless = 0;
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 81; ++x) {
            if (b.pixel(x, y) != kBlackPx) continue;
            const int dx = x - 40, dy = y - 40;
            // Mirrors across the two axes and the two diagonals. As the test runs for every
            // outline pixel, these four together tie all eight octants to each other.
            for (auto [mx, my] : {std::pair{-dx, dy}, {dx, -dy}, {dy, dx}, {-dy, -dx}})
                ASSERT_EQ(b.pixel(40 + mx, 40 + my), kBlackPx) << "mirror of " << x << "," << y;
            const double dist = std::hypot(dx, dy);
            EXPECT_LT(std::abs(dist - 30), 0.75) << x << "," << y;
            // A pixel with fewer than two of its eight neighbours set would be a loose end, where
            // the ring is open. (nx || ny) leaves out the pixel itself.
            int neighbours = 0;
            for (int ny = -1; ny <= 1; ++ny)
                for (int nx = -1; nx <= 1; ++nx)
                    neighbours += (nx || ny) && b.pixel(x + nx, y + ny) == kBlackPx;
            neighbourless += neighbours < 2;
        }
    EXPECT_EQ(neighbourless, 0);

    // A gap in the ring would let the red out, which the distance check and the white corners
    // below would show.
    b.floodFill(40, 40, paint::kBlack);
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 81; ++x)
            if (b.pixel(x, y) == kRedPx) {
                ASSERT_LT(std::hypot(x - 40, y - 40), 30.0) << x << "," << y;
            }
    EXPECT_EQ(b.pixel(40, 40), kRedPx);
    EXPECT_EQ(b.pixel(40, 12), kRedPx);
    EXPECT_EQ(b.pixel(0, 0), kWhitePx);
    EXPECT_EQ(b.pixel(80, 80), kWhitePx);
    EXPECT_EQ(b.pixel(62, 62), kWhitePx);  // just outside on the diagonal
}

TEST(BitmapCircle, RedrawInWhiteErasesAndFarCirclesDrawNothing) {
    Bitmap b(50, 40);
    // The last centre rounds to (50, 1), one column outside the 50-wide bitmap, so part of its
    // ring is cut off.
    const double centres[][2] = {{25, 20}, {0, 39}, {-20, 20}, {49.5, 0.5}};
    for (const auto& c : centres) {
        b.circle(c[0], c[1], 30, paint::kBlue);
        b.circle(c[0], c[1], 30, paint::kWhite);
        EXPECT_TRUE(allWhite(b)) << c[0] << "," << c[1];
    }
    // Too far away, enclosing the whole bitmap, or not a circle at all.
    b.takeDamage();
    // The rightmost pixel would be at -31 + 30 = -1, one column short of the bitmap. The next
    // circle starts at row 70, below the last row 39, and radius 100 passes outside all four
    // corners.
    b.circle(-31, 20, 30, paint::kBlack);
    b.circle(25, 100, 30, paint::kBlack);
    b.circle(25, 20, 100, paint::kBlack);
    b.circle(kNaN, 20, 30, paint::kBlack);
    b.circle(25, -kInf, 30, paint::kBlack);
    b.circle(25, 20, -3, paint::kBlack);
    b.circle(1e300, 20, std::numeric_limits<int>::max(), paint::kBlack);
    EXPECT_TRUE(allWhite(b));
    // No damage as well as no pixels: a call that draws nothing must not report a region to
    // repaint.
    EXPECT_TRUE(b.takeDamage().empty());
}

// ------------------------------------------------------------ flood fill

class BitmapFloodFill : public ::testing::Test {
protected:
    // Each test gets a new 20 by 20 bitmap. The style has to be set because a bitmap starts out
    // Transparent, and a fill then does nothing.
    BitmapFloodFill() : b(20, 20) {
        b.setFillStyle(FillStyle::Solid);
        b.setFillColor(paint::kRed);
    }
    Bitmap b;
};

TEST_F(BitmapFloodFill, FillsClosedBoxAndStopsAtBorder) {
    box(b, 5, 5, 14, 14, paint::kBlack);
    b.floodFill(10, 10, paint::kBlack);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool border = ((x == 5 || x == 14) && y >= 5 && y <= 14) ||
                                ((y == 5 || y == 14) && x >= 5 && x <= 14);
            const bool inside = x > 5 && x < 14 && y > 5 && y < 14;
            // The whole surface is compared, so red outside the box or a repainted border pixel
            // fails as surely as a hole in the fill.
            ASSERT_EQ(b.pixel(x, y), border   ? kBlackPx
                                     : inside ? kRedPx
                                              : kWhitePx)
                << x << "," << y;
        }
}

TEST_F(BitmapFloodFill, LeaksThroughAGap) {
    box(b, 5, 5, 14, 14, paint::kBlack);
    // A line from a point to itself is one pixel; drawn in white, it opens the bottom wall at (9,
    // 14).
    b.line(9, 14, 9, 14, paint::kWhite);
    b.floodFill(10, 10, paint::kBlack);
    // No white is left inside or out, so the fill went through the one-pixel gap and right round
    // the box.
    EXPECT_EQ(count(b, kWhitePx), 0);
    EXPECT_EQ(count(b, kRedPx) + count(b, kBlackPx), 400);
}

TEST_F(BitmapFloodFill, DoesNotSlipThroughDiagonalBorder) {
    // An 8-connected diagonal wall and a closed triangle of sloped edges.
    b.line(0, 19, 19, 0, paint::kBlack);
    // The fill may step only sideways, up or down. A diagonal step from (0, 18) to (1, 19) would
    // slip between two wall pixels that touch at their corners.
    b.floodFill(0, 0, paint::kBlack);
    EXPECT_EQ(b.pixel(19, 19), kWhitePx);
    EXPECT_EQ(b.pixel(10, 10), kWhitePx);
    EXPECT_EQ(b.pixel(8, 8), kRedPx);
    // Pixels with x + y below 19 number 19 + 18 + ... + 1 = 190.
    EXPECT_EQ(count(b, kRedPx), 190);  // strictly above the anti-diagonal

    Bitmap t(20, 20);
    t.setFillStyle(FillStyle::Solid);
    t.setFillColor(paint::kBlue);
    t.line(2, 17, 10, 1, paint::kBlack);
    t.line(10, 1, 18, 14, paint::kBlack);
    t.line(18, 14, 2, 17, paint::kBlack);
    t.floodFill(10, 10, paint::kBlack);
    EXPECT_EQ(t.pixel(0, 0), kWhitePx);
    EXPECT_EQ(t.pixel(19, 19), kWhitePx);
    EXPECT_EQ(t.pixel(19, 0), kWhitePx);
    // The triangle's area is 116, so 60 is a loose lower bound that leaves room for the outline;
    // it catches a fill that stops early.
    EXPECT_GT(count(t, kBluePx), 60);
    // Everything blue is strictly inside the triangle's outline: no blue
    // pixel on row ends can reach the bitmap edge.
    for (int y = 0; y < 20; ++y) {
        EXPECT_NE(t.pixel(0, y), kBluePx);
        EXPECT_NE(t.pixel(19, y), kBluePx);
    }
}

TEST_F(BitmapFloodFill, FillsNothingWhenItMayNot) {
    struct Case {
        const char* name;
        int x, y;
        bool solid;
    };
    const Case cases[] = {
        {"seed_on_border", 5, 9, true},           {"seed_left_of_bitmap", -1, 9, true},
        {"seed_right_of_bitmap", 20, 9, true},    {"seed_below_bitmap", 9, 20, true},
        {"seed_far_away", -100000, 100000, true}, {"transparent_style", 10, 10, false},
    };
    box(b, 5, 5, 14, 14, paint::kBlack);
    // Drops the damage from drawing the box, so that the empty damage below speaks for the fill
    // alone.
    b.takeDamage();
    const auto before = snapshot(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so the order of the cases does not matter.
        b.setFillStyle(c.solid ? FillStyle::Solid : FillStyle::Transparent);
        b.floodFill(c.x, c.y, paint::kBlack);
        EXPECT_EQ(snapshot(b), before);
        EXPECT_TRUE(b.takeDamage().empty());
    }
}

TEST_F(BitmapFloodFill, PassesThroughPixelsAlreadyOfFillColour) {
    box(b, 5, 5, 14, 14, paint::kBlack);
    b.line(9, 6, 9, 13, paint::kRed);  // a wall of fill colour, not border
    b.line(6, 7, 8, 7, paint::kRed);
    // A fill that stopped at its own colour instead of the border would leave the area right of
    // column 9 white.
    b.floodFill(7, 10, paint::kBlack);
    for (int y = 6; y <= 13; ++y)
        for (int x = 6; x <= 13; ++x) ASSERT_EQ(b.pixel(x, y), kRedPx) << x << "," << y;
    // The interior is 8 by 8; a higher count would mean red outside the box.
    EXPECT_EQ(count(b, kRedPx), 64);
}

TEST_F(BitmapFloodFill, BorderIsAnyChosenColour) {
    box(b, 5, 5, 14, 14, paint::kBlue);
    b.line(6, 10, 13, 10, paint::kBlack);  // not the border: crossed
    b.floodFill(10, 8, paint::kBlue);
    EXPECT_EQ(b.pixel(10, 12), kRedPx);
    EXPECT_EQ(b.pixel(10, 10), kRedPx);
    EXPECT_EQ(b.pixel(5, 10), kBluePx);
    EXPECT_EQ(b.pixel(2, 10), kWhitePx);
    // Again the 8 by 8 interior, including the eight black pixels of row 10, which the fill
    // repainted.
    EXPECT_EQ(count(b, kRedPx), 64);
}

TEST(BitmapFloodFillLarge, WholeSurfaceAndSerpentine) {
    Bitmap b(802, 626);
    b.setFillStyle(FillStyle::Solid);
    b.setFillColor(paint::kGreen);
    // Nothing on the surface is black, so only the bitmap's own edges stop this fill.
    b.floodFill(400, 300, paint::kBlack);
    EXPECT_EQ(count(b, paletteColor(paint::kGreen)), 802 * 626);

    // A serpentine corridor through the whole surface: walls on every other
    // column, open alternately at the top and the bottom.
    Bitmap s(802, 626);
    s.setFillStyle(FillStyle::Solid);
    s.setFillColor(paint::kRed);
    int walls = 0;
    // Column 1 has x / 2 = 0 and gets a wall over rows 0 to 624, open at the bottom; column 3 has
    // x / 2 = 1 and gets rows 1 to 625, open at the top. Either way the wall is 625 pixels long.
    for (int x = 1; x < 802; x += 2) {
        if ((x / 2) % 2)
            s.line(x, 1, x, 625, paint::kBlack);
        else
            s.line(x, 0, x, 624, paint::kBlack);
        walls += 625;
    }
    s.floodFill(0, 0, paint::kBlack);
    // The red has to run down one corridor and up the next, each one pixel wide, from column 0 to
    // column 800. The gaps are filled too, so just the wall pixels are left out.
    EXPECT_EQ(count(s, kRedPx), 802 * 626 - walls);
    EXPECT_EQ(count(s, kWhitePx), 0);
}

// The visited stamps wrap every 255 fills; a region filled once, then left
// alone for exactly a wrap, must fill again.
TEST(BitmapFloodFillLarge, ManyFillsInARowAcrossStampWrap) {
    Bitmap b(40, 20);
    b.setFillStyle(FillStyle::Solid);
    const Rect boxes[] = {{1, 1, 9, 9}, {11, 1, 19, 9}, {21, 1, 29, 9}, {31, 1, 39, 18}};
    for (const Rect& r : boxes) box(b, r.x0, r.y0, r.x1, r.y1, paint::kBlack);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, 3);
    std::vector<Pixel> colourOf(4, kWhitePx);
    for (int k = 0; k < 800; ++k) {
        // Box 0 is filled at k = 0, 255, 256, 510, 512, 765 and 768 and left alone in between,
        // since pick gives only 1 to 3. That puts its fills on both sides of the wrap.
        const int which = (k % 255 == 0 || k % 256 == 0) ? 0 : pick(rng);
        const Rect& r = boxes[which];
        // The colour alternates per box, so a fill that was skipped leaves the old colour behind
        // and shows.
        const int colour = colourOf[which] == kRedPx ? paint::kBlue : paint::kRed;
        b.setFillColor(colour);
        b.floodFill(r.x0 + 2, r.y0 + 2, paint::kBlack);
        colourOf[which] = paletteColor(colour);
        // All four interiors are checked after each fill, so one that spreads into another box is
        // caught at the step where it happens.
        for (int i = 0; i < 4; ++i) {
            const Rect& q = boxes[i];
            for (int y = q.y0 + 1; y < q.y1; ++y)
                for (int x = q.x0 + 1; x < q.x1; ++x)
                    ASSERT_EQ(b.pixel(x, y), colourOf[i]) << "fill " << k << " box " << i;
        }
    }
}

// ------------------------------------------------------- clear and damage

struct Op {
    // apply is a plain function pointer, so the lambdas in kOps cannot capture. An op may leave
    // the draw width or fill style changed, which is harmless as each test builds its own bitmap.
    const char* name;
    void (*apply)(Bitmap&);
};

std::ostream& operator<<(std::ostream& os, const Op& o) {
    return os << o.name;
}

const Op kOps[] = {
    {"thin_line", [](Bitmap& b) { b.line(-5, 3, 70, 44, paint::kBlack); }},
    {"thin_line_edge", [](Bitmap& b) { b.line(0, 49, 63, 49, paint::kBlue); }},
    {"wide_line",
     [](Bitmap& b) {
         b.setDrawWidth(15);
         b.line(10, 40, 50, 5, paint::kRed);
     }},
    {"wide_line_off_corner",
     [](Bitmap& b) {
         // Both end points are off the bitmap, but (0, 0) is only about 11.3 from (-8, -8), within
         // the reach of 12.5, so the round end just touches the corner.
         b.setDrawWidth(25);
         b.line(-8, -8, -100, 30, paint::kBlack);
     }},
    {"circle", [](Bitmap& b) { b.circle(60, 45, 30, paint::kGreen); }},
    // Circles wholly inside the bitmap take a path of their own (the
    // sectors' circles): in the middle, touching the right and bottom edges,
    // the same radius twice (its kept octant) and then another one.
    {"circle_inside", [](Bitmap& b) { b.circle(44, 30, 12, paint::kGreen); }},
    {"circle_inside_at_corner", [](Bitmap& b) { b.circle(56, 42, 7, paint::kRed); }},
    {"circles_inside_kept_octant",
     [](Bitmap& b) {
         b.circle(12, 12, 7, paint::kBlue);
         b.circle(50, 36, 7, paint::kBlue);
         b.circle(50, 36, 4, paint::kRed);
     }},
    // The sectors' white rings, cut across the lines of the picture below.
    {"white_ring_inside", [](Bitmap& b) { b.circle(32, 20, 10, paint::kWhite); }},
    {"fill",
     [](Bitmap& b) {
         // In the scene the seed (2, 2) lies on the blue stroke, which also cuts through the black
         // box's outline. The fill therefore passes into the box as well.
         b.setFillStyle(FillStyle::Solid);
         b.setFillColor(paint::kBlue);
         b.floodFill(2, 2, paint::kBlack);
     }},
    {"dot", [](Bitmap& b) { b.circle(5, 47, 0, paint::kRed); }},
    {"white_on_white", [](Bitmap& b) { b.line(3, 3, 30, 3, paint::kWhite); }},
};

// A recognisable scene, so restoring the wrong pixels shows.
void scene(Bitmap& b) {
    // The blue stroke comes last, so it overwrites parts of the box. The order matters to the fill
    // op, which uses black as its border.
    box(b, 20, 10, 44, 30, paint::kBlack);
    b.circle(32, 20, 6, paint::kRed);
    b.setDrawWidth(3);
    b.line(0, 0, 63, 49, paint::kBlue);
    // Back to width 1, so that ops which set no width of their own draw thin lines.
    b.setDrawWidth(1);
}

class BitmapOps : public ::testing::TestWithParam<Op> {};

TEST_P(BitmapOps, ClearRestoresWhiteExactly) {
    Bitmap b(64, 50);
    scene(b);
    b.clear();
    EXPECT_TRUE(allWhite(b));
    // The op now draws on a cleared bitmap, so the second clear has only this op to undo.
    // white_on_white changes nothing here, but in the tests that keep the scene it crosses the
    // blue stroke.
    GetParam().apply(b);
    b.clear();
    EXPECT_TRUE(allWhite(b));
}

TEST_P(BitmapOps, ClearRestoresBackgroundExactly) {
    Bitmap b(64, 50);
    scene(b);
    b.setBackgroundFromCurrent();
    EXPECT_TRUE(b.hasBackground());
    const auto picture = snapshot(b);
    // The second round starts from what the first clear restored, which shows that the clear kept
    // the picture and still notices new drawing.
    for (int round = 0; round < 2; ++round) {
        GetParam().apply(b);
        b.clear();
        ASSERT_EQ(snapshot(b), picture) << "round " << round;
    }
}

TEST_P(BitmapOps, DamageCoversEveryChangedPixel) {
    Bitmap b(64, 50);
    scene(b);
    // Takes away the scene's damage, so what is taken next belongs to the op alone.
    b.takeDamage();
    auto before = snapshot(b);
    GetParam().apply(b);
    expectDamageCovers(b.takeDamage(), before, b);
    // Taking the damage also resets it; a second call with no drawing between has nothing to give.
    EXPECT_TRUE(b.takeDamage().empty());

    // What a clear puts back is damage too.
    before = snapshot(b);
    b.clear();
    const std::vector<Rect> restored = b.takeDamage();
    expectDamageCovers(restored, before, b);
    // There is something to restore whatever the op did: the scene was never made the background,
    // so the clear has to turn it white.
    EXPECT_FALSE(restored.empty());
    EXPECT_TRUE(b.takeDamage().empty());
}

// A long diagonal damages the tiles it crosses, not its bounding box, so
// the view repaints a thin band along it.
TEST(BitmapDamage, DiagonalLineDamagesABandNotItsBox) {
    Bitmap b(802, 626);
    b.line(100, 500, 600, 150, paint::kBlack);
    long area = 0;
    // Both corners belong to the rectangle, hence the + 1 on each side.
    for (const Rect& d : b.takeDamage()) area += long(d.x1 - d.x0 + 1) * (d.y1 - d.y0 + 1);
    // The lower bound is 16 rows over the line's 500 columns, 8000 pixels. The upper one is a
    // fifth of the 500 by 350 box, 35000, so damaging the whole box fails.
    EXPECT_GT(area, 500L * 16);
    EXPECT_LT(area, 500L * 350 / 5);
}

INSTANTIATE_TEST_SUITE_P(Ops, BitmapOps, ::testing::ValuesIn(kOps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapClear, AssortedDrawingOnFullSurfaceClearsToWhite) {
    Bitmap b(802, 626);
    // A line with far ends, a wide stroke, a circle around the last pixel and a fill leave marks
    // in different ways; the clear has to find all of them.
    b.line(-1e6, 5, 1e6, 620, paint::kBlack);
    b.setDrawWidth(6);
    b.line(100, 100, 700, 500, paint::kRed);
    b.setDrawWidth(1);
    b.circle(801, 625, 30, paint::kBlue);
    box(b, 300, 200, 400, 260, paint::kBlack);
    b.setFillStyle(FillStyle::Solid);
    b.setFillColor(paint::kGreen);
    b.floodFill(350, 230, paint::kBlack);
    // Makes sure there is something to clear, or the next check would prove nothing.
    EXPECT_FALSE(allWhite(b));
    b.clear();
    EXPECT_TRUE(allWhite(b));
    b.clear();  // nothing drawn since: harmless
    EXPECT_TRUE(allWhite(b));
}

TEST(BitmapClear, SecondBackgroundReplacesTheFirst) {
    Bitmap b(64, 50);
    scene(b);
    b.setBackgroundFromCurrent();
    const auto first = snapshot(b);

    b.setDrawWidth(6);
    b.line(5, 45, 60, 45, paint::kGreen);
    b.setBackgroundFromCurrent();
    const auto second = snapshot(b);
    // If the two pictures were equal, the checks below could not tell which one a clear brings
    // back.
    ASSERT_NE(first, second);

    // Nothing differs from the new picture, so a clear changes nothing.
    b.takeDamage();
    b.clear();
    EXPECT_EQ(snapshot(b), second);
    // Making the current picture the background leaves nothing to undo, so the clear must not
    // report any damage.
    EXPECT_TRUE(b.takeDamage().empty());

    b.line(0, 0, 63, 49, paint::kRed);
    b.clear();
    EXPECT_EQ(snapshot(b), second);
    // (30, 45) lies on the green stroke, which is in the second picture only.
    EXPECT_EQ(b.pixel(30, 45), paletteColor(paint::kGreen));
}

TEST(BitmapClear, DrawingBeforeBackgroundIsPartOfIt) {
    Bitmap b(30, 20);
    b.line(0, 10, 29, 10, paint::kBlack);
    b.setBackgroundFromCurrent();
    b.line(5, 0, 5, 19, paint::kRed);
    b.clear();
    // (5, 10) was painted red by the second line; the clear must bring black back there, and white
    // along the rest of column 5.
    for (int x = 0; x < 30; ++x) ASSERT_EQ(b.pixel(x, 10), kBlackPx) << x;
    EXPECT_EQ(b.pixel(5, 3), kWhitePx);
    EXPECT_EQ(count(b, kBlackPx), 30);
}

// ----------------------------------------------------------------- edges

// Drawing hard against and just past every edge stays inside the buffer
// (the sanitizer build checks the writes) and lands on the right pixels.
TEST(BitmapEdges, DrawingAtAndPastEveryEdge) {
    Bitmap b(20, 15);
    // These four lines run one pixel outside each edge, and at width 1 none of them may leave a
    // mark.
    b.line(-1, -1, 20, -1, paint::kBlack);
    b.line(-1, 15, 20, 15, paint::kBlack);
    b.line(-1, -1, -1, 15, paint::kBlack);
    b.line(20, -1, 20, 15, paint::kBlack);
    EXPECT_TRUE(allWhite(b));

    b.line(0, 0, 19, 0, paint::kBlack);
    b.line(19, 0, 19, 14, paint::kBlack);
    b.line(19, 14, 0, 14, paint::kBlack);
    b.line(0, 14, 0, 0, paint::kBlack);
    // The top and bottom rows have 20 pixels each; the side columns add only rows 1 to 13, since
    // the corners are already counted.
    EXPECT_EQ(count(b, kBlackPx), 2 * 20 + 2 * 13);
    b.clear();

    // A width-3 line one pixel outside reaches only the edge column/row.
    b.setDrawWidth(3);
    // Width 3 at x = -1 covers columns -2 to 0, and at y = 15 rows 14 to 16, so one column and one
    // row are visible.
    b.line(-1, -50, -1, 50, paint::kRed);
    b.line(-50, 15, 50, 15, paint::kRed);
    for (int y = 0; y < 15; ++y) EXPECT_EQ(b.pixel(0, y), kRedPx);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(b.pixel(x, 14), kRedPx);
    // The red column and row share the corner (0, 14), which counts once.
    EXPECT_EQ(count(b, kRedPx), 15 + 20 - 1);
    b.clear();

    for (int w : {1, 6, 25}) {
        b.setDrawWidth(w);
        // From each corner a line runs along both edges that meet there. The radius 30 circle
        // passes outside the far corner, about 23.6 away, while the radius 3 one is cut by two
        // edges.
        for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 14}, {19, 14}}) {
            b.line(x, y, 19 - x, y, paint::kBlue);
            b.line(x, y, x, 14 - y, paint::kBlue);
            b.circle(x, y, 30, paint::kBlue);
            b.circle(x, y, 3, paint::kBlue);
        }
    }
    b.setFillStyle(FillStyle::Solid);
    b.setFillColor(paint::kGreen);
    // No pixel is red after the clear, so nothing but the edges bounds this fill. The sum of 300
    // leaves no room for white or any other colour.
    b.floodFill(19, 14, paint::kRed);
    EXPECT_EQ(count(b, paletteColor(paint::kGreen)) + count(b, kBluePx), 20 * 15);

    // The pen is far larger than the bitmap here, so nearly all of the stroke has to be clipped
    // away.
    Bitmap tiny(1, 1);
    tiny.setDrawWidth(25);
    tiny.line(-3, 0, 5, 0, paint::kBlack);
    tiny.circle(0, 0, 0, paint::kRed);
    EXPECT_EQ(tiny.pixel(0, 0), kRedPx);
    // With no pixels at all, each call has to return without drawing or reporting damage.
    Bitmap none(0, 0);
    none.line(0, 0, 5, 5, paint::kBlack);
    none.circle(0, 0, 3, paint::kBlack);
    none.setFillStyle(FillStyle::Solid);
    none.floodFill(0, 0, paint::kBlack);
    none.clear();
    EXPECT_TRUE(none.takeDamage().empty());
}

// A shell takes the bitmap's colours through a table of its own (the page's
// RGBA words, the desktop's 0xFFRRGGBB), sixteen or thirty-two pixels at a
// time where the processor can: each word is its index's, at any width and
// offset, and nothing outside the part of the rectangle on the bitmap is
// written.
struct ExpandCase {
    const char* name;
    int w, h;
    Rect r;
};
std::ostream& operator<<(std::ostream& os, const ExpandCase& c) {
    return os << c.name;
}
class BitmapExpand : public testing::TestWithParam<ExpandCase> {};

TEST_P(BitmapExpand, EveryWordIsItsIndexsEntry) {
    const ExpandCase& c = GetParam();
    Bitmap b(c.w, c.h);
    // Each pixel a colour unlike its neighbours', every colour used.
    std::mt19937 rng(7);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            b.setDrawWidth(1);
            // A line from a pixel to itself colours just that pixel, and the fixed seed gives the
            // same picture on each run.
            b.line(x, y, x, y, int(rng() % 16));
        }
    // Four distinct bytes a word, so any byte put in the wrong place shows.
    Bitmap::ColourTable table;
    // Entry 0 is 0x01102030 and entry 15 is 0x101F2F3F. The top byte stays at 0x10 or below, so no
    // entry can be mistaken for kUntouched.
    for (int i = 0; i < 16; ++i)
        table[std::size_t(i)] = 0x01000000u * std::uint32_t(i + 1) |
                                0x00010000u * std::uint32_t(16 + i) |
                                0x00000100u * std::uint32_t(32 + i) | std::uint32_t(48 + i);
    // Finds the index back from the colour. It is asked only about pixels on the bitmap, because
    // -1 would not be a usable table index.
    auto indexOf = [](Pixel p) {
        for (int i = 0; i < 16; ++i)
            if (paletteColor(i) == p) return i;
        return -1;
    };
    // The corners are inclusive, so {1, 2, 15, 40} is 15 wide and 39 high.
    const int rw = c.r.x1 - c.r.x0 + 1, rh = c.r.y1 - c.r.y0 + 1;
    // A margin of words around the output on each side, left as they were.
    const std::size_t stride = std::size_t(rw) + 8;
    constexpr std::uint32_t kUntouched = 0xDEADBEEFu;
    std::vector<std::uint32_t> out(stride * std::size_t(rh + 2), kUntouched);
    // Skips the spare row and four words, so the pointer stands for (r.x0, r.y0) even when that
    // corner is off the bitmap. With the corner at (-5, -3), pixel (0, 0) is expected in row 3,
    // word 5.
    b.expand(c.r, table, out.data() + stride + 4, stride);
    int wrong = 0;
    // The loops run over the margins as well, so a write before, after, above or below the
    // rectangle is found.
    for (int oy = -1; oy <= rh; ++oy)
        for (int ox = -4; ox < rw + 4; ++ox) {
            const int x = c.r.x0 + ox, y = c.r.y0 + oy;
            // A word inside the rectangle but off the bitmap must keep its old value, just like
            // the margin.
            const bool inside = ox >= 0 && ox < rw && oy >= 0 && oy < rh && b.contains(x, y);
            const std::uint32_t want =
                inside ? table[std::size_t(indexOf(b.pixel(x, y)))] : kUntouched;
            const std::uint32_t got = out[std::size_t(oy + 1) * stride + std::size_t(ox + 4)];
            // wrong goes up only on a mismatch, because && skips the right side otherwise; the
            // first five are reported and the rest just counted.
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " not "
                              << want;
        }
    EXPECT_EQ(wrong, 0);
}

// The widths 15, 16, 17, 31, 33 and 49 lie on or next to multiples of 16 and 32, where blocks give
// way to leftover pixels. wholly_outside starts at column 41 of a 40-wide bitmap, so nothing may
// be written.
const ExpandCase kExpandCases[] = {
    {"whole_canvas", 802, 626, {0, 0, 801, 625}},
    {"one_pixel", 802, 626, {400, 300, 400, 300}},
    {"fifteen_wide", 802, 626, {1, 2, 15, 40}},
    {"sixteen_wide", 802, 626, {16, 0, 31, 3}},
    {"seventeen_wide", 802, 626, {3, 5, 19, 9}},
    {"thirty_one_wide", 802, 626, {7, 7, 37, 8}},
    {"thirty_three_wide", 802, 626, {30, 600, 62, 625}},
    {"forty_nine_wide", 802, 626, {753, 0, 801, 20}},
    {"past_every_edge", 40, 30, {-5, -3, 47, 35}},
    {"wholly_outside", 40, 30, {41, 0, 60, 10}},
    {"narrow_bitmap", 3, 5, {0, 0, 2, 4}},
};
INSTANTIATE_TEST_SUITE_P(Shells, BitmapExpand, ::testing::ValuesIn(kExpandCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
