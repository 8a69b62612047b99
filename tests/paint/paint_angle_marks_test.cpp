/*
 * Checks how the angle sectors of a four-vertex figure are painted, first by sampled pixels and
 * pixel counts, then against a plain reference painter. Figures come from figure(), which also
 * computes the directions and captions that the painting reads. Sectors at A, B and C are blue and
 * D's is red; each is flooded inside a black outline that is then erased in white. The last test
 * runs PaintAngleMarks and literal::paint on equally prepared surfaces and accepts no differing
 * pixel. The reference calls the same seedAtA and seedAtD, so the seeds themselves are pinned only
 * by the earlier tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "paint/PaintAngleMarks.h"

using geometry::Wedge;
using paint::Bitmap;
using paint::paletteColor;

namespace {

// scribble() repeats these two numbers as literals, so a new size has to be carried over there.
constexpr int kW = 802, kH = 626;

// The base from B to C is fixed; only A and D vary. CalcAngles runs last because it works from the
// vertices, so a test that moves B or C afterwards must call it again.
Wedge figure(double ax, double ay, double dx, float dy) {
    Wedge w;
    w.A = {ax, ay};
    w.B = {100, 500};
    w.C = {650, 500};
    w.D = {dx, dy};
    geometry::CalcAngles(w);
    return w;
}

// Counts over a square of side 2r+1, not a disc, so paint that leaks past the round outline into
// the corners is counted too. Pixels off the bitmap are skipped.
int countColour(const Bitmap& b, double cx, double cy, int r, int palette) {
    int n = 0;
    for (int y = int(cy) - r; y <= int(cy) + r; ++y)
        for (int x = int(cx) - r; x <= int(cx) + r; ++x)
            if (b.contains(x, y) && b.pixel(x, y) == paletteColor(palette)) ++n;
    return n;
}

// Black serves only as the border for the flood fill, so a black pixel left at the end means that
// some stretch of outline was not erased.
bool anyBlack(const Bitmap& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == paletteColor(paint::kBlack)) return true;
    return false;
}

TEST(PaintAngleMarks, InitialFigureSeedsAndColours) {
    Wedge w = figure(600, 150, 550, 350);
    // The seed lies about 10 pixels from its vertex, midway between the two rays: from A (600,150)
    // it is 6 left and 8 down, between the rays to B and D.
    EXPECT_EQ(paint::seedAtA(w).x, 594);
    EXPECT_EQ(paint::seedAtA(w).y, 158);
    EXPECT_EQ(paint::seedAtD(w).x, 560);
    EXPECT_EQ(paint::seedAtD(w).y, 348);

    Bitmap b(kW, kH);
    // A width other than the 1 used for the outlines, so that the check at the end can tell a
    // restored width from a forgotten one.
    b.setDrawWidth(3);
    paint::PaintAngleMarks(b, w);
    const auto blue = paletteColor(paint::kBlue), red = paletteColor(paint::kRed);
    EXPECT_EQ(b.pixel(594, 158), blue);
    // The base sectors have fixed seeds, 28 pixels inward and 1 up: B (100,500) gives (128,499)
    // and C (650,500) gives (622,499).
    EXPECT_EQ(b.pixel(128, 499), blue);
    EXPECT_EQ(b.pixel(622, 499), blue);
    EXPECT_EQ(b.pixel(560, 348), red);
    // D's sector opens to the right, into the notch; outside the figure on
    // the left of D nothing is painted.
    EXPECT_EQ(b.pixel(565, 350), red);
    EXPECT_EQ(b.pixel(535, 350), paletteColor(paint::kWhite));
    // Below the base at B, outside every angle: white.
    EXPECT_EQ(b.pixel(120, 510), paletteColor(paint::kWhite));

    EXPECT_EQ(b.drawWidth(), 3);
    // D is painted last, so its red stays behind as the fill colour.
    EXPECT_EQ(b.fillColor(), paint::kRed);
    EXPECT_EQ(b.fillStyle(), paint::FillStyle::Transparent);
}

struct Figure {
    const char* name;
    double ax, ay, dx;
    float dy;
};

class SectorAreas : public testing::TestWithParam<Figure> {};

// Each sector covers about its angle's share of the disc: a fill on the wrong
// side of a ray, or one that leaks out of the disc, is far off.
TEST_P(SectorAreas, FollowTheShownAngles) {
    const Figure& f = GetParam();
    Wedge w = figure(f.ax, f.ay, f.dx, f.dy);
    Bitmap b(kW, kH);
    paint::PaintAngleMarks(b, w);
    EXPECT_FALSE(anyBlack(b));

    struct Vertex {
        double x, y;
        int caption;
        int colour;
    } vertices[] = {{w.A.x, w.A.y, 0, paint::kBlue},
                    {w.B.x, w.B.y, 1, paint::kBlue},
                    {w.C.x, w.C.y, 2, paint::kBlue},
                    {w.D.x, double(w.D.y), 3, paint::kRed}};
    for (const Vertex& v : vertices) {
        SCOPED_TRACE(v.caption);
        const double angle = geometry::captionValue(w.angleCaptions[v.caption]);
        // The radius is 29.5 because the white circle of radius 30 eats the rim. A whole disc is
        // then about 2734 pixels; a 90 degree angle gives about 683, and the count must lie
        // between 410 and 786.
        const double area = angle / 360 * 3.14159 * 29.5 * 29.5;
        const int n = countColour(b, v.x, v.y, 31, v.colour);
        EXPECT_GT(n, area * 0.6);
        EXPECT_LT(n, area * 1.15);
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, SectorAreas,
                         testing::Values(Figure{"initial", 600, 150, 550, 350},
                                         Figure{"example1", 598, 155, 563, 351},
                                         Figure{"example2", 564, 117, 563, 351},
                                         Figure{"example3", 566, 234, 541, 368}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaintAngleMarks, BaseAnglesPaintOnlyAboveOne) {
    // Only the caption text is replaced and the geometry stays the same, so these rows show that
    // the text decides whether B and C are filled. An empty caption counts as not above one.
    struct Row {
        const char* caption;
        bool painted;
    } rows[] = {{" 0", false}, {" 1", false}, {" 2", true}, {"", false}, {" 35", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        Wedge w = figure(600, 150, 550, 350);
        std::snprintf(w.angleCaptions[1].text.data(), 8, "%s", r.caption);
        std::snprintf(w.angleCaptions[2].text.data(), 8, "%s", r.caption);
        Bitmap b(kW, kH);
        paint::PaintAngleMarks(b, w);
        const auto expected = paletteColor(r.painted ? paint::kBlue : paint::kWhite);
        EXPECT_EQ(b.pixel(128, 499), expected);
        EXPECT_EQ(b.pixel(622, 499), expected);
        EXPECT_FALSE(anyBlack(b));
    }
}

TEST(PaintAngleMarks, RestoresTheDrawWidthItFound) {
    for (int width : {1, 3, 6, 15, 25}) {
        Bitmap b(kW, kH);
        b.setDrawWidth(width);
        paint::PaintAngleMarks(b, figure(325, 114, 592, 339));
        EXPECT_EQ(b.drawWidth(), width);
    }
}

TEST(PaintAngleMarks, VerticesOffTheSurfacePaintNothingAndTakeNoTime) {
    Wedge w = figure(-5e6, -5e6, 4e6, 3e6f);
    // B and C move too, which makes the angles from figure() stale, hence the second CalcAngles.
    w.B = {-1e7, 2e6};
    w.C = {1e8, -1e8};
    geometry::CalcAngles(w);
    Bitmap b(kW, kH);
    paint::PaintAngleMarks(b, w);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(b.pixel(x, y), paletteColor(paint::kWhite)) << x << "," << y;
}

struct WholeDisc {
    const char* name;
    double ax, ay, dx;
    float dy;
    int vertex;  // caption index: 0 A, 3 D
    const char* shown;
};

// Lets GoogleTest print the row's name in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const WholeDisc& f) {
    return os << f.name;
}

class WholeDiscFill : public testing::TestWithParam<WholeDisc> {};

// When both rays of A or D point the same way, the seed points directly
// away from them and the fill covers the whole disc; only the one-pixel
// sides inside it stay white.
TEST_P(WholeDiscFill, CoversAllButTheSides) {
    const WholeDisc& f = GetParam();
    Wedge w = figure(f.ax, f.ay, f.dx, f.dy);
    // Guards the row itself: if the caption is not the expected one, the rays do not coincide and
    // the counts below would prove nothing. In the first row D (350,325) is the midpoint of A
    // (600,150) and B (100,500).
    ASSERT_STREQ(w.angleCaptions[std::size_t(f.vertex)].c_str(), f.shown);
    Bitmap b(kW, kH);
    paint::PaintAngleMarks(b, w);
    const bool atA = f.vertex == 0;
    const double cx = atA ? w.A.x : w.D.x, cy = atA ? w.A.y : double(w.D.y);
    const auto fill = paletteColor(atA ? paint::kBlue : paint::kRed);
    int inside = 0, filled = 0, white = 0;
    for (int y = int(cy) - 30; y <= int(cy) + 30; ++y)
        for (int x = int(cx) - 30; x <= int(cx) + 30; ++x) {
            // Keeps to pixels strictly within 29 of the vertex, which leaves out the erased
            // circle.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) >= 29 * 29) continue;
            ++inside;
            filled += b.pixel(x, y) == fill;
            white += b.pixel(x, y) == paletteColor(paint::kWhite);
        }
    // Fill and white must account for each pixel inside, so neither black nor the other sector's
    // colour may remain.
    EXPECT_EQ(filled + white, inside);
    EXPECT_LE(white, 2 * 29) << "more than the two sides left white";
}

INSTANTIATE_TEST_SUITE_P(
    Figures, WholeDiscFill,
    testing::Values(WholeDisc{"zero_at_A_D_on_side_AB", 600, 150, 350, 325, 0, " 0"},
                    WholeDisc{"full_turn_at_D_A_straight_below", 650, 400, 650, 300, 3, " 360"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PiSeed {
    const char* name;
    double ax, ay, dx;
    float dy;
    bool atA;  // else at D
    int x, y;  // the seed with pi taken as 3.14
};

std::ostream& operator<<(std::ostream& os, const PiSeed& f) {
    return os << f.name;
}

class SeedPinsPi : public testing::TestWithParam<PiSeed> {};

// Degrees become radians with pi as 3.14. In these figures the seed of A
// or D lands on another pixel with the true pi, so each row tells the two
// apart.
TEST_P(SeedPinsPi, SeedUsesThreePointOneFour) {
    const PiSeed& f = GetParam();
    const Wedge w = figure(f.ax, f.ay, f.dx, f.dy);
    const paint::Seed seed = f.atA ? paint::seedAtA(w) : paint::seedAtD(w);
    EXPECT_EQ(seed.x, f.x);
    EXPECT_EQ(seed.y, f.y);

    // The row must pin pi: the same mid-direction with the true pi misses.
    const double m = f.atA ? (w.dirAB + w.dirAD) / 2 + (w.dirAB < w.dirAD ? 0 : 180)
                           : (w.dirDA + double(w.dirDC)) / 2 + (w.dirDA > w.dirDC ? 0 : 180);
    // m is the mean of the two ray directions in degrees, turned by 180 when the mean falls on the
    // side away from the sector.
    const double r = m * std::numbers::pi / 180;
    const double vx = f.atA ? w.A.x : w.D.x, vy = f.atA ? w.A.y : double(w.D.y);
    // In the first row the rays of A point at about 219.2 and 267.5 degrees, mean 243.3. The true
    // pi gives x near 555.51, rounded to 556, while 3.14 gives 555.49 and so 555. The y below is
    // subtracted because rows count downwards.
    const int truePiX = int(std::nearbyint(vx + 10 * std::cos(r)));
    const int truePiY = int(std::nearbyint(vy - 10 * std::sin(r)));
    EXPECT_TRUE(truePiX != f.x || truePiY != f.y) << "the true pi gives the same pixel";
}

INSTANTIATE_TEST_SUITE_P(Figures, SeedPinsPi,
                         testing::Values(PiSeed{"A_x_differs", 560, 125, 550, 350, true, 555, 134},
                                         PiSeed{"A_y_differs", 567, 198, 550, 350, true, 562, 206},
                                         PiSeed{"D_y_differs", 600, 150, 510, 345, false, 520, 344},
                                         PiSeed{"D_x_differs", 400, 100, 577, 381, false, 586, 376},
                                         PiSeed{"D_x_differs_reflex_at_A", 660, 245, 529, 300,
                                                false, 538, 303}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaintAngleMarks, PaintsOverEarlierContentButLeavesWhiteRings) {
    Bitmap b(kW, kH);
    b.setDrawWidth(25);
    // Strokes 25 wide and 10 apart overlap into one solid green band around A's disc.
    for (int y = 100; y < 200; y += 10) b.line(540, y, 660, y, paint::kGreen);
    b.setDrawWidth(3);
    Wedge w = figure(600, 150, 550, 350);
    paint::PaintAngleMarks(b, w);
    const auto seed = paint::seedAtA(w);
    EXPECT_EQ(b.pixel(seed.x, seed.y), paletteColor(paint::kBlue));
    // The erased outline circle cuts a thin white ring through the strokes.
    EXPECT_EQ(b.pixel(600, 120), paletteColor(paint::kWhite));
    // Ten pixels outside the circle the green survives, so the flood stopped at the outline.
    EXPECT_EQ(b.pixel(600, 110), paletteColor(paint::kGreen));
    EXPECT_FALSE(anyBlack(b));
}

}  // namespace

// ---- The painting is exactly the literal step list: every outline side in
// full, black then white, at every vertex.

namespace literal {

// The clamp comes before the cast because converting a double beyond the range of int is
// undefined. Halves round to the even neighbour in the default rounding mode: 2.5 becomes 2 and
// 3.5 becomes 4.
int toPixel(double v) {
    return int(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// Black is the border colour here, so the outline must be drawn before the call. The caller
// chooses the fill colour beforehand.
void fill(Bitmap& g, int x, int y) {
    g.setFillStyle(paint::FillStyle::Solid);
    g.floodFill(x, y, paint::kBlack);
    g.setFillStyle(paint::FillStyle::Transparent);
}

// The order A, B, C, D is part of the result: the white strokes of a later vertex cut through
// sectors already painted, and the fill colour carries over from one vertex to the next.
void paint(Bitmap& g, const Wedge& w) {
    using namespace paint;
    const auto &A = w.A, &B = w.B, &C = w.C;
    const double Dx = w.D.x, Dy = w.D.y;
    const int saved = g.drawWidth();
    g.setDrawWidth(1);
    auto vertex = [&](double vx, double vy, double p1x, double p1y, double p2x, double p2y,
                      double q1x, double q1y, double q2x, double q2y, auto seedAndFill) {
        g.line(p1x, p1y, p2x, p2y, kBlack);
        g.line(q1x, q1y, q2x, q2y, kBlack);
        g.circle(vx, vy, 30, kBlack);
        seedAndFill();
        // White repeats the same shapes with the same end points in the same order, so it covers
        // the very pixels that were black.
        g.circle(vx, vy, 30, kWhite);
        g.line(p1x, p1y, p2x, p2y, kWhite);
        g.line(q1x, q1y, q2x, q2y, kWhite);
    };
    vertex(A.x, A.y, A.x, A.y, B.x, B.y, Dx, Dy, A.x, A.y, [&] {
        g.setFillColor(kBlue);
        const Seed s = seedAtA(w);
        fill(g, s.x, s.y);
    });
    // No colour is set for B and C; they use the blue left by A. The caption test sits inside the
    // callback, so even an unfilled vertex has its outline drawn and erased, which still cuts
    // white lines into what lay there.
    vertex(B.x, B.y, A.x, A.y, B.x, B.y, B.x, B.y, C.x, C.y, [&] {
        if (geometry::captionValue(w.angleCaptions[1]) > 1)
            fill(g, toPixel(B.x + 28), toPixel(B.y - 1));
    });
    vertex(C.x, C.y, B.x, B.y, C.x, C.y, C.x, C.y, Dx, Dy, [&] {
        if (geometry::captionValue(w.angleCaptions[2]) > 1)
            fill(g, toPixel(C.x - 28), toPixel(C.y - 1));
    });
    vertex(Dx, Dy, C.x, C.y, Dx, Dy, Dx, Dy, A.x, A.y, [&] {
        g.setFillColor(kRed);
        const Seed s = seedAtD(w);
        fill(g, s.x, s.y);
    });
    g.setDrawWidth(saved);
}

}  // namespace literal

// Memo strokes in every pen colour across the figure, so that every white
// erasing stroke has something to cut.
void scribble(Bitmap& b, unsigned seed) {
    const int colours[] = {paint::kRed, paint::kGreen, paint::kBlue, paint::kWhite};
    const int widths[] = {3, 6, 15, 25};
    for (int i = 0; i < 12; ++i) {
        // Unsigned wraparound makes this a repeatable sequence. From seed 0 the first value is
        // 12345: width 3, red, from (12,291) to (790,335). Each stroke ends at the mirror image of
        // its start, so all cross the middle of the canvas.
        seed = seed * 1103515245u + 12345u;
        b.setDrawWidth(widths[(seed >> 8) & 3]);
        const double x0 = (seed >> 10) % 802, y0 = (seed >> 3) % 626;
        b.line(x0, y0, 802 - x0, 626 - y0, colours[(seed >> 20) & 3]);
    }
    b.setDrawWidth(3);
}

TEST(PaintAngleMarks, IsPixelForPixelTheLiteralStepList) {
    struct Shape {
        double ax, ay, dx;
        float dy;
    };
    std::vector<Shape> shapes = {
        {600, 150, 550, 350},          {598, 155, 563, 351},
        {564, 117, 563, 351},          {566, 234, 541, 368},
        {325, 114, 592, 339},          {600, 150, 350, 325},  // zero angle at A
        {650, 400, 650, 300},                                 // zero angle at D
        {400, 560, 550, 350},                                 // A below the base
        {120, 490, 110, 505},                                 // A and D inside B's disc
        {640, 480, 655, 490},                                 // short sides at C
        {600, 500, 550, 500},                                 // flat
        {-3000, -2000, 9000, 7000.5f},                        // far off the surface
        {700, 300, 660, 120},                                 // D right of C, reflex at A
    };
    // A fixed seed gives the same 150 extra shapes in each run, with x from -100 to 899 and y from
    // -100 to 699, so some vertices fall off the canvas.
    unsigned seed = 7;
    for (int i = 0; i < 150; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double ax = double(seed % 1000) - 100, ay = double((seed >> 10) % 800) - 100;
        seed = seed * 1664525u + 1013904223u;
        shapes.push_back({ax, ay, double(seed % 1000) - 100, float((seed >> 10) % 800) - 100});
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& sh = shapes[i];
        SCOPED_TRACE(testing::Message()
                     << "A(" << sh.ax << "," << sh.ay << ") D(" << sh.dx << "," << sh.dy << ")");
        const Wedge w = figure(sh.ax, sh.ay, sh.dx, sh.dy);
        Bitmap fast(kW, kH), slow(kW, kH);
        // Both bitmaps get the same strokes and the same earlier figure, with A and D swapped,
        // from the reference painter. Only the final call differs, so a differing pixel can be
        // laid to it.
        for (Bitmap* b : {&fast, &slow}) {
            scribble(*b, unsigned(i));
            // An earlier figure left standing, as with nonClear.
            literal::paint(*b, figure(sh.dx, sh.dy, sh.ax, float(sh.ay)));
            if (i % 3 == 0) b->setBackgroundFromCurrent();
        }
        paint::PaintAngleMarks(fast, w);
        literal::paint(slow, w);
        // Differences are summed first, so a bad shape gives one failure with its coordinates and
        // the number of wrong pixels.
        int differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) differing += fast.pixel(x, y) != slow.pixel(x, y);
        ASSERT_EQ(differing, 0);
        // The surfaces must also agree after clear(), including each third shape, which had a
        // background stored before the painting. This pass samples every 7th row and 3rd column.
        fast.clear();
        slow.clear();
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kW; x += 3) ASSERT_EQ(fast.pixel(x, y), slow.pixel(x, y));
    }
}
