#include <gtest/gtest.h>

#include <algorithm>

#include "tool_fixture.h"

namespace tools_test {
namespace {

class MemoPenTest : public ToolTest {
protected:
    void SetUp() override { click(c().Command3); }
};

// Whatever pen was chosen last time, the tool starts with the thin red pen.
TEST_F(MemoPenTest, SwitchOnAlwaysGivesTheThinRedPen) {
    for (int chosen : {6, 7, 0}) {  // thick blue, thick eraser, thin red itself
        SCOPED_TRACE(chosen);
        click(c().Option1[std::size_t(chosen)]);
        click(c().Command3);  // off
        EXPECT_EQ(s().memoMode, 0);
        EXPECT_FALSE(shape1().visible);
        for (auto id : c().Option1) EXPECT_FALSE(control(id).enabled);
        EXPECT_TRUE(ticked(c().Option1[std::size_t(chosen)]));  // the choice stays, disabled

        click(c().Command3);  // on
        EXPECT_EQ(s().memoMode, 1);
        EXPECT_EQ(s().memoColor, kRed);
        EXPECT_EQ(bitmap().drawWidth(), 3);
        EXPECT_FALSE(shape1().visible);
        EXPECT_TRUE(ticked(c().Option1[0]));
        for (auto id : c().Option1) EXPECT_TRUE(control(id).enabled);
    }
}

struct Pen {
    int index, colour, width;
    int outline;  // width of the eraser outline; 0: hidden
};
constexpr Pen kPens[] = {
    {0, kRed, 3, 0}, {1, kGreen, 3, 0}, {2, kBlue, 3, 0}, {3, kWhite, 15, 15},
    {4, kRed, 6, 0}, {5, kGreen, 6, 0}, {6, kBlue, 6, 0}, {7, kWhite, 25, 25},
};

// Each pen button picks its colour and width; an eraser shows its outline
// and a colour pen hides it at once. A stroke is a band exactly as wide as
// the pen: of the pen's colour, or for an eraser a gap that wide in a blue
// band.
TEST_F(MemoPenTest, PenButtonsSetColourWidthAndOutline) {
    for (const Pen& pen : kPens) {
        SCOPED_TRACE(pen.index);
        bitmap().clear();
        if (pen.outline) {
            click(c().Option1[6]);
            drag(200, 100, 200, 300);
        }
        click(c().Option1[pen.outline ? 0 : 7]);  // the outline in the other state first
        ASSERT_EQ(shape1().visible, pen.outline == 0);
        click(c().Option1[std::size_t(pen.index)]);
        EXPECT_EQ(s().memoColor, pen.colour);
        EXPECT_EQ(bitmap().drawWidth(), pen.width);
        EXPECT_EQ(shape1().visible, pen.outline != 0);
        if (pen.outline) {
            EXPECT_EQ(shape1().width, pen.outline);
            EXPECT_EQ(shape1().height, 17);  // a circle min(width, 17) across
        }

        drag(100, 200, 300, 200);
        int band = 0;
        for (int y = 170; y <= 230; ++y) band += px(200, y) == colour(pen.colour);
        EXPECT_EQ(band, pen.width);
        if (pen.outline) {
            EXPECT_EQ(px(200, 170), colour(kBlue));
            EXPECT_EQ(px(200, 230), colour(kBlue));
        }
    }
}

// The eraser outline sits on the band the eraser paints: both are centred on
// the pixel under the pointer. The band is found from an erased plus sign in
// a blue field.
TEST_F(MemoPenTest, EraserOutlineIsCentredOnTheBandItErases) {
    const int px0 = 250, py0 = 220;  // clear of the figure, its letters and sectors
    for (const Pen& pen : kPens) {
        if (!pen.outline) continue;
        SCOPED_TRACE(pen.index);
        bitmap().clear();
        bitmap().setDrawWidth(25);
        for (int y = py0 - 40; y <= py0 + 40; y += 10)
            bitmap().line(px0 - 60, y, px0 + 60, y, kBlue);
        click(c().Option1[std::size_t(pen.index)]);
        drag(px0 - 30, py0, px0 + 30, py0);
        drag(px0, py0 - 30, px0, py0 + 30);

        // Away from the crossing each arm is cut square by one row or column.
        auto whiteRun = [&](bool column, int at, int& first, int& last) {
            first = 1 << 20, last = -1;
            for (int m = -50; m <= 50; ++m) {
                const int x = column ? at : px0 + m, y = column ? py0 + m : at;
                if (px(x, y) != colour(kWhite)) continue;
                first = std::min(first, column ? y : x);
                last = std::max(last, column ? y : x);
            }
        };
        int bandTop, bandBottom, bandLeft, bandRight;
        whiteRun(true, px0 + 20, bandTop, bandBottom);
        whiteRun(false, py0 + 20, bandLeft, bandRight);
        EXPECT_EQ(bandBottom - bandTop + 1, pen.width);
        EXPECT_EQ(bandRight - bandLeft + 1, pen.width);
        EXPECT_EQ(bandTop + bandBottom, 2 * py0);
        EXPECT_EQ(bandLeft + bandRight, 2 * px0);

        move(px0, py0);  // hovering
        EXPECT_TRUE(shape1().visible);
        EXPECT_EQ(2 * shape1().left + shape1().width, bandLeft + bandRight);
        EXPECT_EQ(2 * shape1().top + shape1().height, bandTop + bandBottom);
    }
}

// Nothing is drawn at the press; each move adds the segment from the
// previous pointer position. After the release, hovering draws nothing.
TEST_F(MemoPenTest, AStrokeIsAChainOfSegmentsUntilTheRelease) {
    const paint::Bitmap before = bitmap();
    press(100, 100);
    EXPECT_EQ(differingPixels(bitmap(), before), 0);
    move(200, 100);
    move(200, 200);
    release(200, 200);
    EXPECT_EQ(px(150, 100), colour(kRed));
    EXPECT_EQ(px(200, 150), colour(kRed));
    EXPECT_EQ(px(150, 150), colour(kWhite));  // not the chord of the two moves

    const paint::Bitmap stroked = bitmap();
    move(300, 300);
    move(400, 350);
    EXPECT_EQ(differingPixels(bitmap(), stroked), 0);
}

TEST_F(MemoPenTest, ReleasingAnyButtonEndsTheStroke) {
    press(100, 100);
    press(100, 100, Button::kMiddleButton);
    release(100, 100, Button::kMiddleButton);
    EXPECT_EQ(s().penDown, 0);
    move(200, 100);  // the left button is still held
    EXPECT_EQ(px(150, 100), colour(kWhite));
    release(200, 100);
}

// The eraser paints the bitmap white, sectors included, but never the
// overlays above it; a right press brings the sectors back whole.
TEST_F(MemoPenTest, EraserCutsSectorsNotOverlaysAndARightPressRepairs) {
    int blueInRow = 0;
    for (int x = 520; x <= 680; ++x) blueInRow += px(x, 170) == colour(kBlue);
    ASSERT_GT(blueInRow, 0);
    const Seg sideAB = segOf(overlays().line(canvas().Line1[0]));

    click(c().Option1[3]);  // thin eraser, 15 wide
    drag(520, 170, 680, 170);
    for (int y = 164; y <= 176; ++y)
        for (int x = 520; x <= 680; ++x) ASSERT_EQ(px(x, y), colour(kWhite)) << x << "," << y;
    EXPECT_EQ(px(594, 158), colour(kBlue));  // outside the band the sector stays

    // Side AB crosses the band near x = 571: the overlay is untouched.
    EXPECT_EQ(segOf(overlays().line(canvas().Line1[0])), sideAB);
    EXPECT_TRUE(overlays().line(canvas().Line1[0]).visible);
    EXPECT_EQ(overlays().line(canvas().Line1[0]).rgb, 0x000000u);

    rightClick();
    EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
    EXPECT_EQ(s().memoMode, 1);
    EXPECT_EQ(s().memoColor, kWhite);
    EXPECT_EQ(bitmap().drawWidth(), 15);
    EXPECT_TRUE(shape1().visible);
}

}  // namespace
}  // namespace tools_test
