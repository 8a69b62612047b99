#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

using paint::kBlue;
using paint::kWhite;

class MemoPenTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        c().Command3->click();
    }
};

// The two erasers: their buttons, the width they paint and the width of
// their outline.
struct Eraser {
    int index, width, outline;
};
constexpr Eraser kErasers[] = {{3, 15, 15}, {7, 25, 25}};

// The eraser outline sits on the band the eraser paints: both are centred on
// the pixel under the pointer. The band is found from an erased plus sign in
// a blue field, the outline from its grey pixels on the shown surface.
TEST_F(MemoPenTest, EraserOutlineIsCentredOnTheBandItErases) {
    const QPoint p(250, 220);  // clear of the figure, its letters and sectors
    const QRgb grey = qRgb(192, 192, 192);
    for (const Eraser& pen : kErasers) {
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

}  // namespace
}  // namespace pointer_test
