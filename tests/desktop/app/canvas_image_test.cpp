// The canvas turns the bitmap's palette indices into colours itself, a band
// of rows at a time, as it repaints. What it shows must be what one whole
// 32-bit image of the bitmap would show, at every device pixel ratio and for
// any region a repaint covers, with every palette colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <cmath>
#include <memory>
#include <ostream>

#include "desktop/DesktopWindow.h"

namespace {

constexpr int kW = Canvas::kWidth, kH = Canvas::kHeight;
constexpr QRgb kUnpainted = 0xFF123456u;  // no palette colour

struct Case {
    const char* name;
    double ratio;
    QRegion region;  // in canvas pixels; empty: the whole canvas
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CanvasImage : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        form = std::make_unique<DesktopWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Only the bitmap: the sides and letters are drawn above it.
        for (LineControl* l : form->controls().Line1) l->setVisible(false);
        for (Label* l : form->controls().Label2) l->hide();
        // Rows and columns of every palette colour, each unlike its
        // neighbours, so a band drawn a row or a pixel off shows.
        paint::Bitmap& b = bitmap();
        b.setDrawWidth(1);
        for (int y = 0; y < kH; ++y) b.line(0, y, kW - 1, y, (y * 5) % paint::kPaletteSize);
        for (int x = 0; x < kW; x += 3) b.line(x, 0, x, kH - 1, (x * 7 + 3) % paint::kPaletteSize);
    }
    paint::Bitmap& bitmap() { return form->controls().gamen->bitmap(); }

    QImage canvasAt(double ratio) const {
        QImage image(int(std::ceil(kW * ratio)), int(std::ceil(kH * ratio)), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(kUnpainted);
        return image;
    }

    std::unique_ptr<DesktopWindow> form;
};

TEST_P(CanvasImage, ShowsWhatOneWholeImageOfTheBitmapWould) {
    const Case& c = GetParam();
    const QRegion region = c.region.isEmpty() ? QRegion(0, 0, kW, kH) : c.region;

    QImage whole(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) whole.setPixel(x, y, bitmap().pixel(x, y));
    QImage expected = canvasAt(c.ratio);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setClipRegion(region);
        p.drawImage(QRect(0, 0, kW, kH), whole);
    }

    QImage shown = canvasAt(c.ratio);
    // render() puts the region's bounding box at the offset given.
    form->controls().gamen->surface()->render(&shown, region.boundingRect().topLeft(), region);

    ASSERT_EQ(shown.size(), expected.size());
    int wrong = 0, painted = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb s = shown.pixel(x, y) | 0xFF000000u;
            painted += s != kUnpainted;
            if (s != (expected.pixel(x, y) | 0xFF000000u) && wrong++ == 0) first = {x, y};
        }
    EXPECT_EQ(wrong, 0) << "first at device pixel (" << first.x() << ", " << first.y() << ")";
    EXPECT_GT(painted, 0);
}

QRegion odd() {
    // Rectangles across and inside the strip's bands, at odd places, and
    // the canvas's last rows and columns.
    QRegion r(3, 5, 38, 66);
    r += QRect(400, 31, 1, 2);
    r += QRect(100, 200, 650, 97);
    r += QRect(kW - 17, kH - 40, 17, 40);
    return r;
}

const Case kCases[] = {
    {"whole_at_1", 1, {}},           {"whole_at_1_25", 1.25, {}},   {"whole_at_1_5", 1.5, {}},
    {"whole_at_1_75", 1.75, {}},     {"whole_at_2", 2, {}},         {"whole_at_3", 3, {}},
    {"region_at_1", 1, odd()},       {"region_at_1_5", 1.5, odd()}, {"region_at_2", 2, odd()},
    {"region_at_1_25", 1.25, odd()},
};

INSTANTIATE_TEST_SUITE_P(Ratios, CanvasImage, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
