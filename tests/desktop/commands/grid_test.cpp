#include <QColor>
#include <QImage>

#include "commands_fixture.h"
#include "desktop/DesktopPlatform.h"

namespace commands_test {
namespace {

using GridOverlayTest = CommandsTest;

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
