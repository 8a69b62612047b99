// The window on a screen with two device pixels per logical pixel
// (QT_SCALE_FACTOR=2): the canvas shows each bitmap pixel as a sharp 2 x 2
// block, overlays land on the same canvas pixels as at ratio 1, text is
// drawn at the screen's resolution, and the pointer still hits the canvas
// pixel under it.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include "desktop/DesktopWindow.h"

namespace {

constexpr int kRatio = 2;

QRgb opaque(QRgb c) {
    return c | 0xFF000000u;
}

class HighDpiTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<DesktopWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_EQ(form->devicePixelRatio(), kRatio) << "run with QT_SCALE_FACTOR=2";
    }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    const paint::Bitmap& bitmap() { return c().gamen->bitmap(); }

    // The surface as the screen shows it, in device pixels.
    QImage shown() {
        QImage image = surface()->grab().toImage();
        EXPECT_EQ(image.size(), QSize(Canvas::kWidth, Canvas::kHeight) * kRatio);
        return image;
    }
    // The same surface drawn at ratio 1.
    QImage shownAtRatioOne() {
        QImage image(Canvas::kWidth, Canvas::kHeight, QImage::Format_RGB32);
        surface()->render(&image);
        return image;
    }

    std::unique_ptr<DesktopWindow> form;
};

TEST_F(HighDpiTest, EveryBitmapPixelIsASharpBlock) {
    // Only the bitmap: the sectors' edges are where smoothing would blur.
    for (LineControl* l : c().Line1) l->setVisible(false);
    for (Label* l : c().Label2) l->hide();
    const QImage image = shown();
    int wrong = 0;
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x)
            for (int d = 0; d < kRatio * kRatio; ++d)
                wrong += opaque(image.pixel(kRatio * x + d % kRatio, kRatio * y + d / kRatio)) !=
                         opaque(bitmap().pixel(x, y));
    EXPECT_EQ(wrong, 0);
}

// A horizontal side and a vertical straight line cover the same canvas
// pixels at both ratios, block by block.
TEST_F(HighDpiTest, OverlaysCoverTheSameCanvasPixelsAsAtRatioOne) {
    c().Line4[0]->setStart(200, 100);
    c().Line4[0]->setEnd(200, 300);
    const QImage one = shownAtRatioOne();
    const QImage two = shown();
    auto sameBlock = [&](int x, int y) {
        for (int d = 0; d < kRatio * kRatio; ++d)
            if (opaque(two.pixel(kRatio * x + d % kRatio, kRatio * y + d / kRatio)) !=
                opaque(one.pixel(x, y)))
                return false;
        return true;
    };
    int blackAcross = 0;
    for (int y = 490; y <= 510; ++y) {  // across the side B-C at y = 500
        EXPECT_TRUE(sameBlock(375, y)) << "y " << y;
        blackAcross += one.pixel(375, y) == qRgb(0, 0, 0);
    }
    EXPECT_EQ(blackAcross, 4);  // the side's width
    int redAcross = 0;
    for (int x = 190; x <= 210; ++x) {  // across the straight line at x = 200
        EXPECT_TRUE(sameBlock(x, 200)) << "x " << x;
        redAcross += one.pixel(x, 200) == qRgb(255, 0, 0);
    }
    EXPECT_EQ(redAcross, 4);
}

// The eraser outline is centred on the block of the pointer's canvas pixel
// at both ratios: its grey pixels reach equally far to every side of it.
TEST_F(HighDpiTest, EraserOutlineIsCentredOnThePointersPixelAtBothRatios) {
    const QPoint at(250, 220);
    c().Command3->click();
    for (int pen : {3, 7}) {
        SCOPED_TRACE(pen);
        c().Option1[pen]->click();
        QMouseEvent e(QEvent::MouseMove, at, surface()->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface(), &e);
        const int diameter = std::min(c().Shape1->width(), c().Shape1->height());
        for (int ratio : {1, kRatio}) {
            SCOPED_TRACE(ratio);
            const QImage image = ratio == 1 ? shownAtRatioOne() : shown();
            int left = image.width(), right = -1, top = image.height(), bottom = -1;
            for (int y = ratio * (at.y() - 20); y < ratio * (at.y() + 20); ++y)
                for (int x = ratio * (at.x() - 20); x < ratio * (at.x() + 20); ++x) {
                    if (opaque(image.pixel(x, y)) != qRgb(192, 192, 192)) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            // The pointer's block runs from ratio * x to ratio * x + ratio - 1.
            EXPECT_EQ(left + right, 2 * ratio * at.x() + ratio - 1);
            EXPECT_EQ(top + bottom, 2 * ratio * at.y() + ratio - 1);
            EXPECT_EQ(right - left + 1, ratio * diameter);
            EXPECT_EQ(bottom - top + 1, ratio * diameter);
        }
    }
}

// Text drawn at ratio 1 and then enlarged would be made of uniform 2 x 2
// blocks; drawn at the screen's resolution, its glyph edges are not.
TEST_F(HighDpiTest, TextIsDrawnAtTheScreensResolution) {
    const QImage title = c().Label1->grab().toImage();
    ASSERT_EQ(title.size(), c().Label1->size() * kRatio);
    int blocks = 0, mixed = 0;
    for (int y = 0; y + 1 < title.height(); y += kRatio)
        for (int x = 0; x + 1 < title.width(); x += kRatio) {
            const QRgb p = title.pixel(x, y);
            ++blocks;
            mixed += title.pixel(x + 1, y) != p || title.pixel(x, y + 1) != p ||
                     title.pixel(x + 1, y + 1) != p;
        }
    EXPECT_GT(mixed, blocks / 20) << mixed << " of " << blocks;
}

struct DragCase {
    const char* name;
    QPointF from, to;  // canvas positions, fractions of a pixel included
    QPointF A;         // where A ends
};

class HighDpiDrag : public HighDpiTest, public testing::WithParamInterface<DragCase> {};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

// Between two device pixels a position lies inside one canvas pixel, and
// names that one: a drag moves A by the distance between the two pixels.
TEST_P(HighDpiDrag, AFractionalPositionNamesThePixelItLiesIn) {
    const DragCase& d = GetParam();
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, p, surface()->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(surface(), &e);
    };
    send(QEvent::MouseButtonPress, d.from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, d.to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, d.to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->state().A.x, d.A.x());
    EXPECT_EQ(form->state().A.y, d.A.y());
    EXPECT_EQ(form->state().lastX, std::floor(d.to.x()));
    EXPECT_EQ(form->state().lastY, std::floor(d.to.y()));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, HighDpiDrag,
    testing::Values(DragCase{"WholePixels", {600, 150}, {660, 190}, {660, 190}},
                    DragCase{"PressBetweenDevicePixels", {600.5, 150.5}, {660, 190}, {660, 190}},
                    DragCase{"MoveBetweenDevicePixels", {600, 150}, {659.5, 189.5}, {659, 189}},
                    DragCase{
                        "BothBetweenDevicePixels", {600.5, 150.5}, {660.5, 190.5}, {660, 190}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Through the window system's own path, to device pixels and back: the
// vertex moves by the same canvas distance as at ratio 1.
TEST_F(HighDpiTest, ADragThroughTheWindowSystemMovesTheVertexAsAtRatioOne) {
    QWindow* window = form->windowHandle();
    const QPoint origin = surface()->mapTo(form.get(), QPoint(0, 0));
    QTest::mousePress(window, Qt::LeftButton, {}, origin + QPoint(550, 350));
    QTest::mouseMove(window, origin + QPoint(520, 380));
    QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(500, 400));
    EXPECT_EQ(form->state().D.x, 500);
    EXPECT_EQ(form->state().D.y, 400.0f);
}

}  // namespace
