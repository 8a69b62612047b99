#include "window/Overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using window::Layer;
using window::LineId;
using window::LineOverlay;
using window::Overlays;

bool covered(const std::vector<paint::Rect>& damage, int x, int y) {
    for (const paint::Rect& r : damage)
        if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return true;
    return false;
}

bool onCanvas(int x, int y) {
    return x >= 0 && y >= 0 && x < window::kCanvasWidth && y < window::kCanvasHeight;
}

// The pixels a line of this width may paint, sampled: points along the
// segment, each also half the width away on either side across it, and
// the round caps half the width beyond each end. Only those on the canvas.
std::vector<std::pair<int, int>> samplesOf(const LineOverlay& l) {
    std::vector<std::pair<int, int>> out;
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1, len = std::hypot(dx, dy);
    const double ux = len > 0 ? dx / len : 1, uy = len > 0 ? dy / len : 0;
    const double half = l.width / 2.0;
    const int steps = std::max(1, int(std::min(len, 4000.0)));
    auto add = [&](double x, double y) {
        const int px = int(std::floor(x)), py = int(std::floor(y));
        if (onCanvas(px, py)) out.push_back({px, py});
    };
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double x = l.x1 + dx * t, y = l.y1 + dy * t;
        add(x, y);
        add(x - uy * half, y + ux * half);
        add(x + uy * half, y - ux * half);
    }
    add(l.x1 - ux * half, l.y1 - uy * half);
    add(l.x2 + ux * half, l.y2 + uy * half);
    return out;
}

// Every sampled pixel of the line lies in the damage.
void expectCovers(const std::vector<paint::Rect>& damage, const LineOverlay& l, const char* which) {
    int missed = 0, first[2] = {0, 0};
    for (auto [x, y] : samplesOf(l))
        if (!covered(damage, x, y) && missed++ == 0) first[0] = x, first[1] = y;
    EXPECT_EQ(missed, 0) << which << " place: first missed at " << first[0] << "," << first[1];
}

class OverlaysTest : public testing::Test {
protected:
    LineId addLine(double x1, double y1, double x2, double y2, int width) {
        const LineId id = o.addLine(Layer::Figure, 0x000000, width, true);
        o.setStart(id, x1, y1);
        o.setEnd(id, x2, y2);
        return id;
    }
    Overlays o;
};

struct LineChange {
    const char* name;
    std::function<void(Overlays&, LineId)> act;
    bool oldShows, newShows;
};

// A moved, recoloured, hidden or shown line: the damage covers the pixels of
// its old place and of its new one, for every width the canvas uses.
TEST_F(OverlaysTest, DamageCoversTheOldAndTheNewPlaceOfALine) {
    const LineChange changes[] = {
        {"start moved", [](Overlays& o, LineId l) { o.setStart(l, 120, 610); }, true, true},
        {"end moved", [](Overlays& o, LineId l) { o.setEnd(l, 20, 30); }, true, true},
        {"moved by a pixel", [](Overlays& o, LineId l) { o.setStart(l, 601, 151); }, true, true},
        {"parked off the canvas",
         [](Overlays& o, LineId l) {
             o.setX1(l, 1000);
             o.setX2(l, 1000);
         },
         true, true},
        {"recoloured", [](Overlays& o, LineId l) { o.setColor(l, 0xFF0000); }, true, true},
        {"hidden", [](Overlays& o, LineId l) { o.setVisible(l, false); }, true, false},
    };
    for (int width : {1, 4}) {
        for (const LineChange& k : changes) {
            SCOPED_TRACE(std::string(k.name) + ", width " + std::to_string(width));
            Overlays fresh;
            o = fresh;
            const LineId l = addLine(600, 150, 100, 500, width);  // a slanted side
            o.takeDamage();
            const LineOverlay before = o.line(l);
            k.act(o, l);
            const LineOverlay after = o.line(l);
            const std::vector<paint::Rect> damage = o.takeDamage();
            ASSERT_FALSE(damage.empty());
            expectCovers(damage, before, "old");
            if (k.newShows) expectCovers(damage, after, "new");
            EXPECT_TRUE(o.takeDamage().empty());
        }
    }
}

// A hidden line shown again, and a level one (as the grid has them) moved.
TEST_F(OverlaysTest, DamageCoversALineShownAgainAndALevelLineMoved) {
    const LineId l = addLine(30, 40, 700, 560, 4);
    o.setVisible(l, false);
    o.takeDamage();
    o.setVisible(l, true);
    expectCovers(o.takeDamage(), o.line(l), "shown");

    const LineId level = addLine(0, 100, 800, 100, 1);
    o.takeDamage();
    const LineOverlay before = o.line(level);
    o.setStart(level, 0, 125);
    o.setEnd(level, 800, 125);
    const std::vector<paint::Rect> damage = o.takeDamage();
    expectCovers(damage, before, "old");
    expectCovers(damage, o.line(level), "new");
}

// A long slanted side changes a thin band along it: its damage is far
// smaller than its bounding box, which would repaint most of the canvas.
TEST_F(OverlaysTest, ASlantedLinesDamageIsABandAlongIt) {
    const LineId l = addLine(10, 10, 790, 610, 4);
    o.takeDamage();
    o.setStart(l, 11, 11);
    long area = 0;
    for (const paint::Rect& r : o.takeDamage()) area += long(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 780L * 600 / 4);
}

// Setting what a line already has is no change.
TEST_F(OverlaysTest, NoChangeNoDamage) {
    const LineId l = addLine(10, 20, 300, 400, 4);
    o.setColor(l, 0x00FF00);
    o.takeDamage();
    EXPECT_TRUE(o.takeDamage().empty());
    o.setStart(l, 10, 20);
    o.setEnd(l, 300, 400);
    o.setColor(l, 0x00FF00);
    o.setVisible(l, true);
    EXPECT_TRUE(o.takeDamage().empty());
    // And a hidden line changes no pixel wherever it goes.
    o.setVisible(l, false);
    o.takeDamage();
    o.setStart(l, 500, 500);
    o.setColor(l, 0x0000FF);
    EXPECT_TRUE(o.takeDamage().empty());
}

// The eraser outline: its old box and its new one, for a move, a new width
// and showing or hiding it.
TEST_F(OverlaysTest, DamageCoversTheOldAndTheNewPlaceOfTheOutline) {
    struct Change {
        const char* name;
        std::function<void(Overlays&)> act;
    };
    const Change changes[] = {
        {"moved",
         [](Overlays& o) {
             o.setShapeLeft(300 - 12.5);
             o.setShapeTop(200 - 8.5);
         }},
        {"moved by half a pixel", [](Overlays& o) { o.setShapeLeft(o.shape().left + 0.5); }},
        {"wider", [](Overlays& o) { o.setShapeWidth(25); }},
        {"narrower", [](Overlays& o) { o.setShapeWidth(15); }},
        {"hidden", [](Overlays& o) { o.setShapeVisible(false); }},
    };
    for (const Change& k : changes) {
        SCOPED_TRACE(k.name);
        Overlays fresh;
        o = fresh;
        o.setShapeVisible(true);
        o.setShapeLeft(120.5);
        o.setShapeTop(80.5);
        o.takeDamage();
        const window::ShapeOverlay before = o.shape();
        k.act(o);
        const window::ShapeOverlay after = o.shape();
        const std::vector<paint::Rect> damage = o.takeDamage();
        for (const window::ShapeOverlay* box : {&before, &after}) {
            if (!box->visible) continue;
            // The outline's pixels lie in its box, reaching a pixel into
            // the one its fractional edge starts.
            const int x0 = int(std::floor(box->left)), y0 = int(std::floor(box->top));
            const int x1 = int(std::ceil(box->left + box->width));
            const int y1 = int(std::ceil(box->top + box->height));
            int missed = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) missed += !covered(damage, x, y);
            EXPECT_EQ(missed, 0) << (box == &before ? "old" : "new") << " box";
        }
        EXPECT_TRUE(o.takeDamage().empty());
    }
}

// Shown again, the outline damages where it now stands; hidden, it damages
// nothing when it moves.
TEST_F(OverlaysTest, AHiddenOutlineMovesWithoutDamage) {
    o.setShapeVisible(false);
    o.takeDamage();
    o.setShapeLeft(400);
    o.setShapeTop(300);
    o.setShapeWidth(25);
    EXPECT_TRUE(o.takeDamage().empty());
    o.setShapeVisible(true);
    const std::vector<paint::Rect> damage = o.takeDamage();
    EXPECT_TRUE(covered(damage, 400, 300));
    EXPECT_TRUE(covered(damage, 425, 317));
}

struct FarLine {
    const char* name;
    double x1, y1, x2, y2;
    // Where it crosses the canvas, when the clip finds that without loss
    // (one end near); all zero when not: with both ends this far the
    // crossing is only as good as the rounding of the clip.
    double seen[4];
};

// End points far away, as a drag or a stretched line can reach them: every
// rectangle is finite and stays about the canvas, there are few of them,
// and what crosses the canvas is covered.
TEST_F(OverlaysTest, FarAwayEndPointsGiveBoundedDamage) {
    const double inf = std::numeric_limits<double>::infinity();
    const FarLine lines[] = {
        {"diagonal through the canvas", -1e30, -1e30, 1e30, 1e30, {}},
        {"anti-diagonal", -1e30, 1e30, 1e30, -1e30, {}},
        {"diagonal past the corner",
         -0x1.f14c44p+99,
         0x1.f14c44p+99,
         0x1.82e7d2p+121,
         -0x1.82e7d2p+121,
         {}},
        {"one end on the canvas", 400, 300, 3.4e38, 3.4e38, {400, 300, 725, 625}},
        {"level across", -1e30, 300, 1e30, 300, {}},
        {"both ends far off one side", 1e30, 1e30, 2e30, -1e30, {}},
        {"ends at the end of double", -1.7e308, -1.7e308, 1.7e308, 1.7e308, {}},
        {"an infinite end", 400, 300, inf, 300, {}},
        {"not a number", 400, 300, std::nan(""), 300, {}},
    };
    for (const FarLine& k : lines) {
        SCOPED_TRACE(k.name);
        Overlays fresh;
        o = fresh;
        const LineId l = addLine(100, 100, 200, 100, 4);
        o.takeDamage();
        o.setStart(l, k.x1, k.y1);
        o.setEnd(l, k.x2, k.y2);
        const std::vector<paint::Rect> damage = o.takeDamage();
        EXPECT_LE(damage.size(), 200u);
        for (const paint::Rect& r : damage) {
            EXPECT_FALSE(r.empty());
            EXPECT_GE(r.x0, -16);
            EXPECT_LE(r.x1, window::kCanvasWidth + 16);
            EXPECT_GE(r.y0, -16);
            EXPECT_LE(r.y1, window::kCanvasHeight + 16);
        }
        if (k.seen[0] != 0 || k.seen[2] != 0)
            expectCovers(damage, LineOverlay{k.seen[0], k.seen[1], k.seen[2], k.seen[3], 0, 4},
                         "crossing");
        // The old short line is covered whatever came after it.
        expectCovers(damage, LineOverlay{100, 100, 200, 100, 0, 4}, "old");

        // Clipping for drawing gives finite points in the area.
        double area[4] = {-8, -8, window::kCanvasWidth + 8.0, window::kCanvasHeight + 8.0};
        double seen[4];
        if (Overlays::clip(o.line(l), area, seen)) {
            for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(seen[i])) << i;
            EXPECT_GE(std::min(seen[0], seen[2]), area[0]);
            EXPECT_LE(std::max(seen[0], seen[2]), area[2]);
            EXPECT_GE(std::min(seen[1], seen[3]), area[1]);
            EXPECT_LE(std::max(seen[1], seen[3]), area[3]);
        }
    }
}

// When nobody takes the damage (no shell, or one that stopped looking) the
// list stays short, and it still covers what changed.
TEST_F(OverlaysTest, DamageStaysBoundedWhenNobodyTakesIt) {
    const LineId l = addLine(10, 10, 790, 610, 4);
    const LineOverlay first = o.line(l);
    std::size_t sizes[2] = {};
    for (int round = 0; round < 2; ++round) {
        const int moves = round == 0 ? 20000 : 200000;
        for (int i = 0; i < moves; ++i) {
            o.setStart(l, 10 + i % 700, 10 + i % 500);
            o.setShapeLeft(i % 800);
        }
        const std::vector<paint::Rect> damage = o.takeDamage();
        sizes[round] = damage.size();
        EXPECT_LE(damage.size(), 1024u) << moves << " moves";
        if (round == 0) expectCovers(damage, first, "first");
        expectCovers(damage, o.line(l), "last");
    }
    EXPECT_LE(sizes[1], sizes[0]);  // not growing with the number of changes
    EXPECT_TRUE(o.takeDamage().empty());
}

// A text change is listed once until it is taken; what a text already has
// is no change.
TEST_F(OverlaysTest, TextChangesAreListedOnce) {
    const window::TextId a = o.addText("Label2", 0, "Ａ", window::kLetterFont);
    const window::TextId b = o.addText("Label7", -1, "", window::kNameLabelFont);
    EXPECT_EQ(o.takeTextChanges(), (std::vector<window::TextId>{a, b}));
    o.placeText(b, 8, 8);
    o.placeText(a, 590, 95);
    o.setTextCaption(b, "名前：花子");
    o.setTextVisible(a, false);
    o.setTextCaption(a, "Ａ");  // the caption it has
    EXPECT_EQ(o.takeTextChanges(), (std::vector<window::TextId>{b, a}));
    EXPECT_TRUE(o.takeTextChanges().empty());
    o.placeText(a, 590, 95);
    EXPECT_TRUE(o.takeTextChanges().empty());
    EXPECT_EQ(o.text(a).left, 590);
    EXPECT_FALSE(o.text(a).visible);
    EXPECT_EQ(o.text(b).caption, "名前：花子");
}

}  // namespace
