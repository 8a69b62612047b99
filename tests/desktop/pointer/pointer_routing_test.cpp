#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <ostream>
#include <string>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

using paint::kBlue;
using paint::kGreen;
using paint::kRed;
using paint::kWhite;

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

// ---- Routing by tool and button

struct Route {
    const char* name;
    Tool tool;
    Qt::MouseButton button;
    int dragTarget;  // after a press on A
    bool stroke;     // the press starts a memo stroke
    bool stretch;    // the press starts a straight line
    bool clears;     // the press clears the canvas
};

void PrintTo(const Route& r, std::ostream* os) {
    *os << r.name;
}

class Routing : public PointerTest, public testing::WithParamInterface<Route> {};

// A press on A, a move with the button held and a release, in every mode
// with every button: what each step does and where the pointer is kept.
TEST_P(Routing, PressMoveRelease) {
    const Route& r = GetParam();
    switchOn(c(), r.tool);
    bitmap().line(40, 600, 80, 600, kGreen);  // a stroke already on the canvas
    const QPoint atA(600, 150), next(620, 140), end(630, 165);

    press(atA, r.button);
    EXPECT_EQ(s().dragTarget, r.dragTarget);
    EXPECT_EQ(s().penDown, r.stroke);
    EXPECT_EQ(s().lineDragging, r.stretch);
    EXPECT_EQ(px(60, 600), colour(r.clears ? kWhite : kGreen));
    EXPECT_EQ(px(594, 158), colour(kBlue));  // the sectors stay, or come back
    EXPECT_EQ(s().lastX, 600);
    EXPECT_EQ(s().lastY, 150);
    EXPECT_EQ(s().memoMode, r.tool == Tool::Memo);  // no press switches a tool
    EXPECT_EQ(s().lineMode, r.tool == Tool::Line);

    move(next);
    EXPECT_EQ(s().A.x, r.dragTarget == 1 ? 620 : 600);
    EXPECT_EQ(s().A.y, r.dragTarget == 1 ? 140 : 150);
    EXPECT_EQ(px(610, 145), colour(r.stroke ? kRed : kWhite));
    const LineControl* line1 = c().Line4[0];
    EXPECT_EQ(QPointF(line1->x2(), line1->y2()),
              r.stretch ? QPointF(620, 140) : QPointF(1000, line1->y2()));
    EXPECT_EQ(s().lastX, 620);
    EXPECT_EQ(s().lastY, 140);
    // The outline is centred on the pointer although hidden.
    EXPECT_FALSE(c().Shape1->isVisible());
    EXPECT_EQ(c().Shape1->left(), 620 - 33 / 2.0);
    EXPECT_EQ(c().Shape1->top(), 140 - 17 / 2.0);

    release(end, r.button);
    EXPECT_EQ(s().dragTarget, 0);
    EXPECT_EQ(s().penDown, 0);
    EXPECT_EQ(s().lineDragging, 0);
    EXPECT_EQ(s().lastX, 620);  // a release keeps the pointer of the last move
    EXPECT_EQ(s().lastY, 140);
    EXPECT_EQ(
        QLineF(line1->x1(), line1->y1(), line1->x2(), line1->y2()),
        r.stretch ? QLineF(600, 150, 630, 165) : QLineF(1000, line1->y1(), 1000, line1->y2()));
    EXPECT_EQ(c().Check1[0]->isChecked(), r.stretch);
    expectFigurePlaced(*form);
}

constexpr Route kRoutes[] = {
    {"NoToolLeftGrabs", Tool::None, Qt::LeftButton, 1, false, false, false},
    {"NoToolRightClears", Tool::None, Qt::RightButton, 0, false, false, true},
    {"NoToolMiddleDoesNothing", Tool::None, Qt::MiddleButton, 0, false, false, false},
    {"MemoLeftStartsAStroke", Tool::Memo, Qt::LeftButton, 0, true, false, false},
    {"MemoRightClears", Tool::Memo, Qt::RightButton, 0, false, false, true},
    {"MemoMiddleDoesNothing", Tool::Memo, Qt::MiddleButton, 0, false, false, false},
    {"LineLeftStartsALine", Tool::Line, Qt::LeftButton, 0, false, true, false},
    {"LineRightClears", Tool::Line, Qt::RightButton, 0, false, false, true},
    {"LineMiddleDoesNothing", Tool::Line, Qt::MiddleButton, 0, false, false, false},
};
INSTANTIATE_TEST_SUITE_P(Pointer, Routing, testing::ValuesIn(kRoutes),
                         [](const testing::TestParamInfo<Route>& i) {
                             return std::string(i.param.name);
                         });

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

// A right press during a drag repaints and the drag goes on; the release of
// any button ends it, even with the left still held.
TEST_F(PointerTest, ReleaseOfAnyButtonEndsTheDrag) {
    press({600, 150});
    bitmap().line(40, 600, 80, 600, kGreen);
    press({600, 150}, Qt::RightButton);
    EXPECT_EQ(px(60, 600), colour(kWhite));
    EXPECT_EQ(s().dragTarget, 1);
    move({610, 160});
    EXPECT_EQ(s().A.x, 610);
    EXPECT_EQ(s().A.y, 160);
    release({610, 160}, Qt::RightButton);
    EXPECT_EQ(s().dragTarget, 0);
    move({650, 200});
    EXPECT_EQ(s().A.x, 610);
    EXPECT_EQ(s().A.y, 160);
    release({650, 200});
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

// ---- The grab test

struct Grab {
    const char* name;
    QPoint at;
    geometry::Vertex A;
    int target;
};

void PrintTo(const Grab& g, std::ostream* os) {
    *os << g.name;
}

class GrabTest : public PointerTest, public testing::WithParamInterface<Grab> {};

// The press picks the vertex; a move then drags that one and no other, and
// its sides and letter go with it.
TEST_P(GrabTest, PressPicksTheVertexTheMoveDrags) {
    const Grab& g = GetParam();
    s().A = g.A;
    form->PlaceSidesAndLetters();
    const geometry::Vertex A = s().A;
    const geometry::DentVertex D = s().D;

    press(g.at);
    EXPECT_EQ(s().dragTarget, g.target);
    move(g.at + QPoint(7, 3));
    EXPECT_EQ(s().A.x, A.x + (g.target == 1 ? 7 : 0));
    EXPECT_EQ(s().A.y, A.y + (g.target == 1 ? 3 : 0));
    EXPECT_EQ(s().D.x, D.x + (g.target == 4 ? 7 : 0));
    EXPECT_EQ(s().D.y, D.y + (g.target == 4 ? 3 : 0));
    expectFigurePlaced(*form);
    release(g.at + QPoint(7, 3));
}

constexpr geometry::Vertex kA{600, 150};  // D (550, 350) is out of reach of A's tests
constexpr Grab kGrabs[] = {
    {"A_50RightAnd50Above", {650, 100}, kA, 1},
    {"A_50LeftAnd50Below", {550, 200}, kA, 1},
    {"A_51Right", {651, 150}, kA, 0},
    {"A_51Left", {549, 150}, kA, 0},
    {"A_51Above", {600, 99}, kA, 0},
    {"A_51Below", {600, 201}, kA, 0},
    {"D_50RightAnd50Below", {600, 400}, kA, 4},
    {"D_51Left", {499, 350}, kA, 0},
    {"D_51Above", {550, 299}, kA, 0},
    {"BothInReachDWins", {575, 315}, {580, 300}, 4},
    {"NearB", {110, 490}, kA, 0},
    {"NearC", {640, 510}, kA, 0},
};
INSTANTIATE_TEST_SUITE_P(Pointer, GrabTest, testing::ValuesIn(kGrabs),
                         [](const testing::TestParamInfo<Grab>& i) {
                             return std::string(i.param.name);
                         });

// ---- Dragging

// The vertex moves by the pointer's movement, not to the pointer.
TEST_F(PointerTest, DragMovesDByThePointersMovement) {
    press({530, 350});  // 20 px left of D
    move({545, 345});
    move({560, 340});
    EXPECT_EQ(s().D.x, 580);
    EXPECT_EQ(s().D.y, 340.0f);
    EXPECT_EQ(s().D.x - s().lastX, 20);
    EXPECT_EQ(c().Label2[3]->pos(), QPoint(530, 320));
    EXPECT_EQ(QPointF(c().Line1[3]->x1(), c().Line1[3]->y1()), QPointF(580, 340));
    EXPECT_EQ(QPointF(c().Line1[2]->x2(), c().Line1[2]->y2()), QPointF(580, 340));
    EXPECT_EQ(s().A.x, 600);
    expectFigurePlaced(*form);
    release({560, 340});

    // The angles and sectors are those of the new figure.
    DesktopWindow moved;
    moved.state().D = {580, 340.0f};
    moved.CalcAngles();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c().Label5[i]->text(), moved.controls().Label5[i]->text()) << i;
    EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
}

// With nonClear ticked every step paints over the earlier ones; unticked,
// only the current figure's sectors remain and strokes are gone.
TEST_F(PointerTest, NonClearKeepsTheTrailOfSectors) {
    for (bool nonClear : {false, true}) {
        SCOPED_TRACE(nonClear ? "nonClear ticked" : "nonClear cleared");
        form = std::make_unique<DesktopWindow>();
        c().Check3->setChecked(nonClear);
        bitmap().line(40, 600, 80, 600, kGreen);
        press({600, 150});
        move({650, 150});
        move({700, 150});
        release({700, 150});

        const paint::Bitmap fresh = figureOnly({700, 150}, s().D);
        if (!nonClear) {
            EXPECT_EQ(differingPixels(bitmap(), fresh), 0);
            continue;
        }
        EXPECT_GT(differingPixels(bitmap(), fresh), 0);
        EXPECT_EQ(px(594, 158), colour(kBlue));  // the first position's sector
        EXPECT_EQ(px(60, 600), colour(kGreen));
        int repainted = 0, painted = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (fresh.pixel(x, y) != colour(kWhite)) {
                    ++painted;
                    repainted += px(x, y) == fresh.pixel(x, y);
                }
        EXPECT_GT(painted, 0);
        EXPECT_EQ(repainted, painted);  // the current sectors lie on top
    }
}

// A right press with a tool on clears strokes and old sectors and repaints
// the current ones; the tool, its pen and the straight lines stay.
TEST_F(PointerTest, RightPressWithAToolOnRepaintsAndKeepsTheTool) {
    for (Tool tool : {Tool::Memo, Tool::Line}) {
        SCOPED_TRACE(tool == Tool::Memo ? "memo" : "line");
        form = std::make_unique<DesktopWindow>();
        c().Command5->click();
        drag({100, 300}, {300, 250});  // straight line 1
        c().Command3->click();
        c().Option1[6]->click();  // thick blue
        drag({100, 100}, {400, 100});
        ASSERT_EQ(px(250, 100), colour(kBlue));
        if (tool == Tool::Line) c().Command5->click();

        press({50, 50}, Qt::RightButton);
        release({50, 50}, Qt::RightButton);
        EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
        EXPECT_EQ(s().memoMode, tool == Tool::Memo);
        EXPECT_EQ(s().lineMode, tool == Tool::Line);
        EXPECT_EQ(c().Command3->font().bold(), tool == Tool::Memo);
        EXPECT_EQ(c().Command5->font().bold(), tool == Tool::Line);
        EXPECT_EQ(s().memoColor, kBlue);
        EXPECT_EQ(bitmap().drawWidth(), 6);
        const LineControl* l = c().Line4[0];
        EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), QLineF(100, 300, 300, 250));
        EXPECT_TRUE(c().Check1[0]->isChecked());
    }
}

}  // namespace
}  // namespace pointer_test
