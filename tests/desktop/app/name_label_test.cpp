#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <memory>

#include "desktop/DesktopWindow.h"

namespace {

class NameLabelTest : public testing::Test {
protected:
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }

    std::unique_ptr<DesktopWindow> form = std::make_unique<DesktopWindow>();
};

// Before the first print the name label is empty and shows nothing at all:
// a stroke in the canvas's top-left corner stays visible there.
TEST_F(NameLabelTest, TheEmptyNameLabelShowsNothing) {
    EXPECT_TRUE(c().Label7->isHidden());
    paint::Bitmap& b = c().gamen->bitmap();
    b.setDrawWidth(25);
    b.line(0, 16, 40, 16, paint::kRed);
    surface()->showChanges();
    const QImage shown = surface()->grab().toImage();
    const qreal r = shown.devicePixelRatio();
    const QRgb red = qRgb(255, 0, 0);
    for (int y = 8; y < 25; ++y)
        for (int x = 8; x < 15; ++x)
            ASSERT_EQ(shown.pixel(int(x * r), int(y * r)), red) << x << "," << y;

    // With a name it shows: dark text on white where the stroke was.
    form->core().setNameCaption("名前：花子");
    form->mirror();
    EXPECT_FALSE(c().Label7->isHidden());
    const QImage named = surface()->grab().toImage();
    int white = 0, dark = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 40; ++x) {
            const QColor p = named.pixelColor(int(x * r), int(y * r));
            white += p == Qt::white;
            dark += p.lightness() < 80;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 10);
}

}  // namespace
