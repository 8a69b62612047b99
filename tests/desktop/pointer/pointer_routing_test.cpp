#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

// Sides and letters stand where the figure's vertices put them.
void expectFigurePlaced(DesktopWindow& form) {
    const WindowState& s = form.state();
    Controls& c = form.controls();
    const QLineF sides[4] = {{s.A.x, s.A.y, s.B.x, s.B.y},
                             {s.B.x, s.B.y, s.C.x, s.C.y},
                             {s.C.x, s.C.y, s.D.x, s.D.y},
                             {s.D.x, s.D.y, s.A.x, s.A.y}};
    for (int i = 0; i < 4; ++i) {
        const LineControl* l = c.Line1[i];
        EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), sides[i]) << "side " << i;
    }
    EXPECT_EQ(c.Label2[0]->left(), s.A.x - 10);
    EXPECT_EQ(c.Label2[0]->top(), s.A.y - 55);
    EXPECT_EQ(c.Label2[3]->left(), s.D.x - 50);
    EXPECT_EQ(c.Label2[3]->top(), s.D.y - 20);
}

TEST_F(PointerTest, HoverMovesReachTheHandlersAsWholePixels) {
    hover({123.75, 456.5});
    EXPECT_EQ(s().lastX, 123);
    EXPECT_EQ(s().lastY, 456);
    EXPECT_EQ(c().Shape1->left(), 123 - 16.5);
    EXPECT_EQ(c().Shape1->top(), 456 - 8.5);
}

// Fractions the toolkit may report are cut to the pixel under the pointer,
// so the drag keeps the vertex on whole pixels.
TEST_F(PointerTest, DragUsesThePixelUnderThePointer) {
    send(QEvent::MouseButtonPress, {530.2, 350.2}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(s().lastX, 530);
    send(QEvent::MouseMove, {560.7, 340.7}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(s().D.x, 580);
    EXPECT_EQ(s().D.y, 340.0f);
    send(QEvent::MouseButtonRelease, {560.7, 340.7}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s().dragTarget, 0);
}

// Through the window, as the window system delivers input: hovering over a
// vertex letter still reaches the canvas, a press on the letter grabs its
// vertex, and the drag follows the pointer off the canvas.
TEST_F(PointerTest, TheWholeCanvasTakesPointerInputThroughTheWindow) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWindow* window = form->windowHandle();
    const QPoint origin = surface()->mapTo(form.get(), QPoint(0, 0));
    ASSERT_EQ(origin, QPoint(10, 50));
    const QPoint onLetter(600, 110);
    ASSERT_TRUE(c().Label2[0]->geometry().contains(onLetter));

    QTest::mouseMove(window, origin + QPoint(300, 300));
    EXPECT_EQ(s().lastX, 300);
    QTest::mouseMove(window, origin + onLetter);
    EXPECT_EQ(s().lastX, 600);
    EXPECT_EQ(s().lastY, 110);
    QTest::mousePress(window, Qt::LeftButton, {}, origin + onLetter);
    EXPECT_EQ(s().dragTarget, 1);
    QTest::mouseMove(window, origin + QPoint(860, 120));  // over the panel
    EXPECT_EQ(s().A.x, 860);
    EXPECT_EQ(s().A.y, 160);
    QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(860, 120));
    EXPECT_EQ(s().dragTarget, 0);
    expectFigurePlaced(*form);
}

}  // namespace
}  // namespace pointer_test
