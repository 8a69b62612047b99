// The grid at fractional and whole device pixel ratios (run with
// QT_SCALE_FACTOR=1.5 and 2): every one of the 59 lines is on the canvas,
// each as many device pixels wide as every other, light grey.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "desktop/DesktopWindow.h"

namespace {

struct GreyRun {
    int first, length;
};

// Stretches of the grid's grey along one row or column of device pixels.
template <typename At>
std::vector<GreyRun> greyRuns(int count, At at) {
    std::vector<GreyRun> runs;
    for (int i = 0; i <= count; ++i) {
        const bool grey = i < count && (at(i) | 0xFF000000u) == qRgb(192, 192, 192);
        if (grey && (runs.empty() || runs.back().first + runs.back().length != i))
            runs.push_back({i, 0});
        if (grey) ++runs.back().length;
    }
    return runs;
}

TEST(GridAtRatio, EveryLineShowsAndAllAreEquallyWide) {
    auto form = std::make_unique<DesktopWindow>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const double ratio = form->devicePixelRatio();
    ASSERT_GT(ratio, 1) << "run with QT_SCALE_FACTOR=1.5 or 2";
    form->controls().Command4->click();
    Surface* surface = form->controls().gamen->surface();
    const QImage image = surface->grab().toImage();
    ASSERT_EQ(image.size(),
              QSize(std::lround(Canvas::kWidth * ratio), std::lround(Canvas::kHeight * ratio)));

    // Between the first two lines of each direction, clear of the figure.
    const int row = int(12.5 * ratio), column = int(12.5 * ratio);
    struct Direction {
        const char* name;
        std::vector<GreyRun> runs;
        int lines;
    } directions[] = {
        {"vertical", greyRuns(image.width(), [&](int x) { return image.pixel(x, row); }), 33},
        {"horizontal", greyRuns(image.height(), [&](int y) { return image.pixel(column, y); }), 26},
    };
    for (const Direction& d : directions) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(int(d.runs.size()), d.lines);
        std::set<int> widths;
        for (int i = 0; i < d.lines; ++i) {
            widths.insert(d.runs[i].length);
            // Each on its canvas pixel, 25 apart.
            EXPECT_NEAR(d.runs[i].first / ratio, 25 * i, 1) << "line " << i;
        }
        EXPECT_EQ(widths.size(), 1u)
            << "widths from " << *widths.begin() << " to " << *widths.rbegin() << " device pixels";
        EXPECT_EQ(*widths.begin(), std::max(1L, std::lround(ratio)));
    }
}

}  // namespace
