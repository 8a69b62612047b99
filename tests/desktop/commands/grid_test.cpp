#include <QImage>

#include "desktop/DesktopPlatform.h"
#include "commands_fixture.h"

namespace commands_test {
namespace {

// gridOn, the 59 lines and the weight of "方眼" always agree; this returns
// what they agree on, after checking that they do.
bool gridShown(Controls& c, const WindowState& s) {
    const bool on = s.gridOn != 0;
    EXPECT_TRUE(s.gridOn == 0 || s.gridOn == 1) << s.gridOn;
    EXPECT_EQ(c.Line2.size() + c.Line3.size(), 59u);
    int visible = 0;
    for (auto* l : c.Line2) visible += l->isVisible();
    for (auto* l : c.Line3) visible += l->isVisible();
    EXPECT_EQ(visible, on ? 59 : 0);
    EXPECT_EQ(c.Command4->font().bold(), on);
    return on;
}

struct Steps {
    const char* name;
    const char* steps;  // g: click 方眼, r: click 初期画面
    bool shownAfter;
};

using GridOverlayTest = CommandsTest;

class GridTest : public CommandsTest, public testing::WithParamInterface<Steps> {};

TEST_P(GridTest, StateLinesAndCaptionMoveTogether) {
    EXPECT_FALSE(gridShown(c(), s()));
    for (const char* p = GetParam().steps; *p; ++p) {
        click(*p == 'g' ? c().Command4 : c().Command1);
        SCOPED_TRACE(std::string("after ") + std::string(GetParam().steps, p + 1));
        gridShown(c(), s());
    }
    EXPECT_EQ(gridShown(c(), s()), GetParam().shownAfter);
}

INSTANTIATE_TEST_SUITE_P(Clicks, GridTest,
                         testing::Values(Steps{"FirstClickShows", "g", true},
                                         Steps{"SecondClickHides", "gg", false},
                                         Steps{"ThirdClickShows", "ggg", true},
                                         Steps{"ResetHides", "gr", false},
                                         Steps{"ClickAfterResetShows", "grg", true},
                                         Steps{"ResetWhileHiddenKeepsHidden", "r", false},
                                         Steps{"TwoResets", "grr", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The grid is an overlay: it never touches the bitmap, and only 方眼 and
// the reset change it.
TEST_F(GridOverlayTest, GridIsAnOverlayThatOtherCommandsLeaveAlone) {
    const paint::Bitmap before = bitmap();
    click(c().Command4);
    EXPECT_EQ(differingPixels(bitmap(), before), 0);

    choose(c().Check2);
    choose(c().Option3[3]);
    rightClick({400, 300});
    drag({325, 114}, {340, 120});
    click(c().Command3);
    click(c().Command5);
    EXPECT_TRUE(gridShown(c(), s()));

    click(c().Command4);
    EXPECT_FALSE(gridShown(c(), s()));
}

// A print while the grid shows puts the grid on the page.
TEST_F(GridOverlayTest, TheWindowImageShowsTheGridWhileItIsOn) {
    // Canvas (50, 100) lies on the grid line y = 100 and nowhere near the
    // figure; the canvas's drawable area starts at (10, 50) in the window.
    const QPoint onLine(10 + 50, 50 + 100);
    auto pixel = [&] { return QColor(form->platform().windowImage(1).pixel(onLine)); };
    EXPECT_EQ(pixel(), QColor(Qt::white));
    click(c().Command4);
    EXPECT_EQ(pixel(), QColor(192, 192, 192));
}

}  // namespace
}  // namespace commands_test
