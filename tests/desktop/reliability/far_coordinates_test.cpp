// Pointer positions far beyond the canvas, as the fuzzer reaches them: the
// handlers put no bounds on them, and the window must still show only what
// lies on the canvas.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <string>

#include "desktop/DesktopWindow.h"
#include "window_snapshot.h"

namespace reliability_test {
namespace {

struct FarLine {
    const char* name;
    QPointF from, to;
    bool exact;  // one end near: the crossing is computed without loss
};

class FarLineTest : public testing::TestWithParam<FarLine> {};

// A line with far ends crossing the canvas: what is painted of it lies on
// the canvas (with both ends far it once missed by 1e14 and overflowed the
// repaint rectangle).
TEST_P(FarLineTest, OnlyTheVisiblePartIsPainted) {
    DesktopWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.controls().Command5->click();
    // A pointer presses on the canvas only, so a line with both ends far
    // comes from the handlers themselves, which put no bound on them.
    const QPointF from = GetParam().from, to = GetParam().to, mid = (from + to) / 2;
    window::Form1& core = form.core();
    core.MouseMove(0, float(from.x()), float(from.y()));
    core.MouseDown(tools::kLeftButton, float(from.x()), float(from.y()));
    core.MouseMove(tools::kLeftButton, float(mid.x()), float(mid.y()));
    core.MouseMove(tools::kLeftButton, float(to.x()), float(to.y()));
    core.MouseUp(tools::kLeftButton, float(to.x()), float(to.y()));
    form.mirror();
    ASSERT_TRUE(form.controls().Check1[0]->isChecked());

    const QRectF area(-8, -8, Canvas::kWidth + 16, Canvas::kHeight + 16);
    QLineF seen;
    ASSERT_TRUE(form.controls().Line4[0]->clippedTo(area, seen));
    for (const QPointF p : {seen.p1(), seen.p2()}) {
        EXPECT_GE(p.x(), area.left());
        EXPECT_LE(p.x(), area.right());
        EXPECT_GE(p.y(), area.top());
        EXPECT_LE(p.y(), area.bottom());
    }
    const QImage shown = form.controls().gamen->surface()->grab().toImage();
    if (GetParam().exact) {
        EXPECT_EQ(shown.pixelColor(seen.pointAt(0.5).toPoint()), QColor(Qt::black));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FarLineTest,
    testing::Values(FarLine{"DiagonalThroughTheCorner",
                            {-0x1.f14c44p+99, 0x1.f14c44p+99},
                            {0x1.82e7d2p+121, -0x1.82e7d2p+121},
                            false},
                    FarLine{"OneEndOnTheCanvas", {400, 300}, {3.4e38, 3.4e38}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability_test
