/*
 * Pins down what CalcAngles derives from four vertices, both the caption texts and the direction
 * fields behind them. A test fills a Wedge through figure(), runs CalcAngles on it and reads the
 * results from the same object. Directions from an earlier call stay in the Wedge, which matters
 * once two points coincide. The last test turns caption text back into numbers without CalcAngles.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/Wedge.h"

using geometry::CalcAngles;
using geometry::Wedge;

namespace {

// B and C form a fixed level base, so cases vary only A and D. Y grows downwards: an A at y 150
// lies above the base at 500.
Wedge figure(double ax, double ay, double dx, float dy) {
    Wedge w;
    w.A = {ax, ay};
    w.B = {100, 500};
    w.C = {650, 500};
    w.D = {dx, dy};
    return w;
}

std::string shown(const Wedge& w) {
    std::string s;
    for (const auto& c : w.angleCaptions) s += std::string(c.c_str()) + "|";
    return s;
}

struct Case {
    const char* name;
    double ax, ay, dx;
    float dy;
    const char* captions;  // as the four labels show them
};

class CalcAnglesCases : public testing::TestWithParam<Case> {};

TEST_P(CalcAnglesCases, ShowsWholeDegrees) {
    const Case& c = GetParam();
    Wedge w = figure(c.ax, c.ay, c.dx, c.dy);
    CalcAngles(w);
    EXPECT_EQ(shown(w), c.captions);
}

// Captions are the angles at A, B, C and D. In the initial figure A is 256.00 - 215.01 = 40.99,
// shown as 41, and D is 76.00 - 303.66 + 360 = 132.34, shown as 132. A difference of exactly zero
// shows 0 at A but 360 at D. Each caption is rounded separately, so 48, 39 and 56 stand beside 144
// although they add up to 143.
INSTANTIATE_TEST_SUITE_P(
    Figures, CalcAnglesCases,
    testing::Values(Case{"initial", 600, 150, 550, 350, " 41| 35| 56| 132|"},
                    Case{"example1", 598, 155, 563, 351, " 45| 35| 60| 140|"},
                    // 150 only because pi is 3.14; the true pi would give 149.
                    Case{"example2_pi_is_3_14", 564, 117, 563, 351, " 50| 40| 60| 150|"},
                    Case{"example3", 566, 234, 541, 368, " 50| 30| 50| 130|"},
                    Case{"example4_D_outside_triangle", 325, 114, 592, 339, " 80| 60| 70| 210|"},
                    Case{"A_straight_above_B", 100, 150, 550, 350, " 66| 90| 56| 212|"},
                    Case{"A_straight_above_D", 550, 150, 550, 350, " 52| 38| 56| 146|"},
                    Case{"D_straight_above_C", 600, 150, 650, 350, " 69| 35| 90| 194|"},
                    Case{"D_level_left_of_A_turns_ccw", 600, 150, 500, 150, " 325| 35| 67| 67|"},
                    Case{"A_below_base_B_is_reflex", 400, 560, 550, 350, " 246| 349| 56| 291|"},
                    Case{"D_right_of_C", 600, 150, 700, 300, " 89| 35| 104| 228|"},
                    Case{"D_on_side_AB_zero_at_A", 600, 150, 350, 325, " 0| 35| 30| 65|"},
                    Case{"zero_difference_at_D_is_360", 650, 400, 650, 300, " 260| 10| 90| 360|"},
                    Case{"flat_figure", 600, 500, 550, 500, " 0| 0| 0| 360|"},
                    Case{"rounded_each_on_its_own", 560, 127, 550, 350, " 48| 39| 56| 144|"},
                    // dirDC is narrowed to single precision and lands just below dirDA.
                    Case{"single_precision_dirDC_shows_0", 590, 80, 580, 10, " 237| 41| 82| 0|"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CalcAngles, InitialFigureFieldsMatchWorkedExample) {
    Wedge w = figure(600, 150, 550, 350);
    CalcAngles(w);
    EXPECT_NEAR(w.dirAB, 215.00977, 1e-5);
    EXPECT_NEAR(w.dirAD, 256.00229, 1e-5);
    EXPECT_NEAR(w.dirBA, 35.00977, 1e-5);
    EXPECT_NEAR(w.angC, 56.33849, 1e-5);
    EXPECT_NEAR(w.dirDA, 76.00229, 1e-5);
    EXPECT_EQ(w.dirDC, 303.6614990234375f);
}

TEST(CalcAngles, VerticalRaysAreExactAndLeaningOnesAreNot) {
    struct Row {
        double ax;
        double dirBA;
        bool exact;
    } rows[] = {{100, 90, true}, {101, 89.88, false}, {99, 90.11, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ax);
        Wedge w = figure(r.ax, 150, 550, 350);
        CalcAngles(w);
        if (r.exact) {
            // Converting a right angle with pi as 3.14 would give about 90.046, so an exact 90
            // means vertical rays bypass that conversion.
            EXPECT_EQ(w.dirBA, r.dirBA);
            EXPECT_EQ(w.dirAB, 270);
        } else {
            // One unit of lean is enough to leave 90: atan(350 / 1) is 89.836 degrees, or 89.88
            // with pi as 3.14.
            EXPECT_NEAR(w.dirBA, r.dirBA, 0.01);
            EXPECT_NE(w.dirBA, 90);
        }
    }
    Wedge c = figure(600, 150, 650, 350);
    CalcAngles(c);
    EXPECT_EQ(c.angC, 90);
    EXPECT_EQ(c.dirDC, 270);
}

TEST(CalcAngles, CoincidentPointsKeepThePreviousDirections) {
    Wedge w = figure(600, 150, 550, 350);
    CalcAngles(w);
    // Coincident points define no direction, so the next call must leave these two values alone;
    // that is why the same Wedge is reused.
    const double dirAD = w.dirAD, dirDA = w.dirDA;

    w.A = {550, 350};  // A moved exactly onto D
    CalcAngles(w);
    EXPECT_EQ(w.dirAD, dirAD);
    EXPECT_EQ(w.dirDA, dirDA);
    // The others follow the new A as usual.
    Wedge fresh = figure(550, 350, 550, 350);
    // Here A lies on D from the start, with no earlier direction to keep, so only the directions
    // between A and B are comparable.
    CalcAngles(fresh);
    EXPECT_EQ(w.dirAB, fresh.dirAB);
    EXPECT_EQ(w.dirBA, fresh.dirBA);

    // D onto C keeps angC and dirDC.
    Wedge v = figure(600, 150, 550, 350);
    CalcAngles(v);
    const double angC = v.angC;
    const float dirDC = v.dirDC;
    v.D = {650, 500};
    CalcAngles(v);
    EXPECT_EQ(v.angC, angC);
    EXPECT_EQ(v.dirDC, dirDC);
}

TEST(CalcAngles, FarAwayVerticesStillGiveCaptionsInRange) {
    const double far[] = {-1e9, -1e6, 1e6, 1e9};
    for (double x : far)
        for (double y : far) {
            // D is mirrored to the other side at half the height: A (1e9, -1e9) gives D (-1e9,
            // -5e8).
            Wedge w = figure(x, y, -x, float(y / 2));
            CalcAngles(w);
            for (const auto& c : w.angleCaptions) {
                const double v = geometry::captionValue(c);
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 360);
                EXPECT_EQ(c.c_str()[0], ' ');
            }
        }
}

// Leading digits count and the rest is ignored, while text without a number at its start, even
// empty text, reads as 0.
TEST(CaptionValue, ReadsBackLikeTheLabelsShowThem) {
    struct Row {
        const char* text;
        double value;
    } rows[] = {{" 41", 41}, {" 0", 0}, {" 360", 360}, {"", 0}, {"abc", 0}, {"7x", 7}};
    for (const Row& r : rows) {
        geometry::AngleCaption c;
        // The size limit cuts a row too long for the caption and still leaves it null-terminated.
        std::snprintf(c.text.data(), c.text.size(), "%s", r.text);
        EXPECT_EQ(geometry::captionValue(c), r.value) << r.text;
    }
}

}  // namespace
