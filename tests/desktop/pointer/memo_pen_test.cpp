#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

using paint::kBlue;
using paint::kGreen;
using paint::kRed;
using paint::kWhite;

class MemoPenTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        c().Command3->click();
    }
};

// Whatever pen was chosen last time, the tool starts with the thin red pen.
TEST_F(MemoPenTest, SwitchOnAlwaysGivesTheThinRedPen) {
    for (int chosen : {6, 7, 0}) {  // thick blue, thick eraser, thin red itself
        SCOPED_TRACE(chosen);
        c().Option1[chosen]->click();
        c().Command3->click();  // off
        EXPECT_EQ(s().memoMode, 0);
        EXPECT_FALSE(c().Shape1->isVisible());
        for (auto* o : c().Option1) EXPECT_FALSE(o->isEnabled());
        EXPECT_TRUE(c().Option1[chosen]->isChecked());  // the choice stays, disabled

        c().Command3->click();  // on
        EXPECT_EQ(s().memoMode, 1);
        EXPECT_EQ(s().memoColor, kRed);
        EXPECT_EQ(bitmap().drawWidth(), 3);
        EXPECT_FALSE(c().Shape1->isVisible());
        EXPECT_TRUE(c().Option1[0]->isChecked());
        for (auto* o : c().Option1) EXPECT_TRUE(o->isEnabled());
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
// and a colour pen hides it at once. A stroke is a band as wide as the pen:
// of the pen's colour, or for an eraser a gap that wide in a blue band.
TEST_F(MemoPenTest, PenButtonsSetColourWidthAndOutline) {
    for (const Pen& pen : kPens) {
        SCOPED_TRACE(pen.index);
        bitmap().clear();
        if (pen.outline) {
            c().Option1[6]->click();
            drag({200, 100}, {200, 300});
        }
        c().Option1[pen.outline ? 0 : 7]->click();  // the outline in the other state first
        c().Option1[pen.index]->click();
        EXPECT_EQ(s().memoColor, pen.colour);
        EXPECT_EQ(bitmap().drawWidth(), pen.width);
        EXPECT_EQ(c().Shape1->isVisible(), pen.outline != 0);
        if (pen.outline) {
            EXPECT_EQ(c().Shape1->width(), pen.outline);
        }

        drag({100, 200}, {300, 200});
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
// a blue field, the outline from its grey pixels on the shown surface.
TEST_F(MemoPenTest, EraserOutlineIsCentredOnTheBandItErases) {
    const QPoint p(250, 220);  // clear of the figure, its letters and sectors
    const QRgb grey = qRgb(192, 192, 192);
    for (const Pen& pen : kPens) {
        if (!pen.outline) continue;
        SCOPED_TRACE(pen.index);
        bitmap().clear();
        bitmap().setDrawWidth(25);
        for (int y = p.y() - 40; y <= p.y() + 40; y += 10)
            bitmap().line(p.x() - 60, y, p.x() + 60, y, kBlue);
        c().Option1[pen.index]->click();
        drag(p - QPoint(30, 0), p + QPoint(30, 0));
        drag(p - QPoint(0, 30), p + QPoint(0, 30));

        // Away from the crossing each arm is cut square by one row or column.
        auto whiteRun = [&](bool column, int at, int& first, int& last) {
            first = 1 << 20, last = -1;
            for (int m = -50; m <= 50; ++m) {
                const int x = column ? at : p.x() + m, y = column ? p.y() + m : at;
                if (px(x, y) != colour(kWhite)) continue;
                first = std::min(first, column ? y : x);
                last = std::max(last, column ? y : x);
            }
        };
        int bandTop, bandBottom, bandLeft, bandRight;
        whiteRun(true, p.x() + 20, bandTop, bandBottom);
        whiteRun(false, p.y() + 20, bandLeft, bandRight);
        EXPECT_EQ(bandBottom - bandTop + 1, pen.width);
        EXPECT_EQ(bandTop + bandBottom, 2 * p.y());
        EXPECT_EQ(bandLeft + bandRight, 2 * p.x());

        hover(p);
        const QImage image = shown();
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        for (int y = p.y() - 30; y <= p.y() + 30; ++y)
            for (int x = p.x() - 30; x <= p.x() + 30; ++x) {
                if (image.pixel(x, y) != grey) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        const int diameter = std::min(pen.outline, 17);
        EXPECT_EQ(right - left + 1, diameter);
        EXPECT_EQ(bottom - top + 1, diameter);
        EXPECT_EQ(left + right, bandLeft + bandRight);
        EXPECT_EQ(top + bottom, bandTop + bandBottom);
        // And the ring itself is its own mirror image about that pixel.
        int asymmetric = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (image.pixel(x, y) == grey)
                    asymmetric += image.pixel(left + right - x, y) != grey ||
                                  image.pixel(x, top + bottom - y) != grey;
        EXPECT_EQ(asymmetric, 0);
    }
}

// Nothing is drawn at the press; each move adds the segment from the
// previous pointer position. After the release, hovering draws nothing.
TEST_F(MemoPenTest, AStrokeIsAChainOfSegmentsUntilTheRelease) {
    const paint::Bitmap before = bitmap();
    press({100, 100});
    EXPECT_EQ(differingPixels(bitmap(), before), 0);
    move({200, 100});
    move({200, 200});
    release({200, 200});
    EXPECT_EQ(px(150, 100), colour(kRed));
    EXPECT_EQ(px(200, 150), colour(kRed));
    EXPECT_EQ(px(150, 150), colour(kWhite));  // not the chord of the two moves

    const paint::Bitmap stroked = bitmap();
    move({300, 300});
    move({400, 350});
    EXPECT_EQ(differingPixels(bitmap(), stroked), 0);
}

TEST_F(MemoPenTest, ReleasingAnyButtonEndsTheStroke) {
    press({100, 100});
    press({100, 100}, Qt::MiddleButton);
    release({100, 100}, Qt::MiddleButton);
    EXPECT_EQ(s().penDown, 0);
    move({200, 100});  // the left button is still held
    EXPECT_EQ(px(150, 100), colour(kWhite));
    release({200, 100});
}

// The eraser paints the bitmap white, sectors included, but never the
// overlays above it; a right press brings the sectors back whole.
TEST_F(MemoPenTest, EraserCutsSectorsNotOverlaysAndARightPressRepairs) {
    int blueInRow = 0;
    for (int x = 520; x <= 680; ++x) blueInRow += px(x, 170) == colour(kBlue);
    ASSERT_GT(blueInRow, 0);
    const QLineF sideAB(c().Line1[0]->x1(), c().Line1[0]->y1(), c().Line1[0]->x2(),
                        c().Line1[0]->y2());

    c().Option1[3]->click();  // thin eraser, 15 wide
    drag({520, 170}, {680, 170});
    for (int y = 164; y <= 176; ++y)
        for (int x = 520; x <= 680; ++x) ASSERT_EQ(px(x, y), colour(kWhite)) << x << "," << y;
    EXPECT_EQ(px(594, 158), colour(kBlue));  // outside the band the sector stays

    // Side AB crosses the band near x = 571: still drawn over the white.
    const QLineF after(c().Line1[0]->x1(), c().Line1[0]->y1(), c().Line1[0]->x2(),
                       c().Line1[0]->y2());
    EXPECT_EQ(after, sideAB);
    EXPECT_TRUE(c().Line1[0]->isVisible());
    const QImage image = shown();
    EXPECT_EQ(image.pixel(571, 170), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(555, 170), qRgb(255, 255, 255));

    press({50, 50}, Qt::RightButton);
    release({50, 50}, Qt::RightButton);
    EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
    EXPECT_EQ(s().memoMode, 1);
    EXPECT_EQ(s().memoColor, kWhite);
}

}  // namespace
}  // namespace pointer_test
