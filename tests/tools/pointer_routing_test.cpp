#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tool_fixture.h"

namespace tools_test {
namespace {

// ---- Routing by tool and button

struct Route {
    const char* name;
    Tool tool;
    int button;
    int dragTarget;  // after a press on A
    bool stroke;     // the press starts a memo stroke
    bool stretch;    // the press starts a straight line
    bool clears;     // the press clears the canvas
};

void PrintTo(const Route& r, std::ostream* os) {
    *os << r.name;
}

class Routing : public ToolTest, public testing::WithParamInterface<Route> {};

// A press on A, a move with the button held and a release, in every mode
// with every button: what each step does and where the pointer is kept.
TEST_P(Routing, PressMoveRelease) {
    const Route& r = GetParam();
    switchOn(r.tool);
    bitmap().line(40, 600, 80, 600, kGreen);  // a stroke already on the canvas

    press(600, 150, r.button);  // on A
    EXPECT_EQ(s().dragTarget, r.dragTarget);
    EXPECT_EQ(s().penDown, r.stroke ? 1 : 0);
    EXPECT_EQ(s().lineDragging, r.stretch ? 1 : 0);
    EXPECT_EQ(px(60, 600), colour(r.clears ? kWhite : kGreen));
    EXPECT_EQ(px(594, 158), colour(kBlue));  // the sectors stay, or come back
    EXPECT_EQ(s().lastX, 600);
    EXPECT_EQ(s().lastY, 150);
    EXPECT_EQ(s().memoMode, r.tool == Tool::Memo ? 1 : 0);  // no press switches a tool
    EXPECT_EQ(s().lineMode, r.tool == Tool::Line ? 1 : 0);

    move(620, 140);
    EXPECT_EQ(s().A.x, r.dragTarget == 1 ? 620 : 600);
    EXPECT_EQ(s().A.y, r.dragTarget == 1 ? 140 : 150);
    EXPECT_EQ(px(610, 145), colour(r.stroke ? kRed : kWhite));
    const double y2 = line4(1).y2;
    EXPECT_EQ(line4(1).x2, r.stretch ? 620 : 1000);
    if (r.stretch) {
        EXPECT_EQ(y2, 140);
    }
    EXPECT_EQ(s().lastX, 620);
    EXPECT_EQ(s().lastY, 140);
    // The outline is centred on the pointer although hidden.
    EXPECT_FALSE(shape1().visible);
    EXPECT_EQ(shape1().left, 620 - 33 / 2.0);
    EXPECT_EQ(shape1().top, 140 - 17 / 2.0);

    release(630, 165, r.button);
    EXPECT_EQ(s().dragTarget, 0);
    EXPECT_EQ(s().penDown, 0);
    EXPECT_EQ(s().lineDragging, 0);
    EXPECT_EQ(s().lastX, 620);  // a release keeps the pointer of the last move
    EXPECT_EQ(s().lastY, 140);
    const Seg parked{1000, line4(1).y1, 1000, line4(1).y2};
    EXPECT_EQ(lineOf(1), (r.stretch ? Seg{600, 150, 630, 165} : parked));
    EXPECT_EQ(ticked(c().Check1[0]), r.stretch);
    expectFigurePlaced();
}

constexpr Route kRoutes[] = {
    {"NoToolLeftGrabs", Tool::None, Button::kLeftButton, 1, false, false, false},
    {"NoToolRightClears", Tool::None, Button::kRightButton, 0, false, false, true},
    {"NoToolMiddleDoesNothing", Tool::None, Button::kMiddleButton, 0, false, false, false},
    {"MemoLeftStartsAStroke", Tool::Memo, Button::kLeftButton, 0, true, false, false},
    {"MemoRightClears", Tool::Memo, Button::kRightButton, 0, false, false, true},
    {"MemoMiddleDoesNothing", Tool::Memo, Button::kMiddleButton, 0, false, false, false},
    {"LineLeftStartsALine", Tool::Line, Button::kLeftButton, 0, false, true, false},
    {"LineRightClears", Tool::Line, Button::kRightButton, 0, false, false, true},
    {"LineMiddleDoesNothing", Tool::Line, Button::kMiddleButton, 0, false, false, false},
};
INSTANTIATE_TEST_SUITE_P(Pointer, Routing, testing::ValuesIn(kRoutes),
                         [](const testing::TestParamInfo<Route>& i) {
                             return std::string(i.param.name);
                         });

// The shell hands the core whole pixels; the core itself neither rounds nor
// cuts, so whatever it is given is what the pointer, the outline and the
// drag use.
TEST_F(ToolTest, TheHandlersUseThePositionsTheyAreGiven) {
    struct Case {
        const char* name;
        float pressX, pressY, moveX, moveY;
    };
    const Case cases[] = {
        {"whole pixels", 530, 350, 560, 340},
        {"fractions", 530.25f, 350.5f, 560.75f, 340.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        restart();
        press(k.pressX, k.pressY);  // left of D
        EXPECT_EQ(s().lastX, k.pressX);
        EXPECT_EQ(s().lastY, k.pressY);
        ASSERT_EQ(s().dragTarget, 4);
        move(k.moveX, k.moveY);
        EXPECT_EQ(s().lastX, k.moveX);
        EXPECT_EQ(s().lastY, k.moveY);
        EXPECT_EQ(shape1().left, k.moveX - 16.5);
        EXPECT_EQ(shape1().top, k.moveY - 8.5);
        EXPECT_EQ(s().D.x, 550 + (k.moveX - k.pressX));
        EXPECT_EQ(s().D.y, 350 + (k.moveY - k.pressY));
        release(k.moveX, k.moveY);
        EXPECT_EQ(s().dragTarget, 0);
        expectFigurePlaced();
    }
}

// A right press during a drag repaints and the drag goes on; the release of
// any button ends it, even with the left still held.
TEST_F(ToolTest, ReleaseOfAnyButtonEndsTheDrag) {
    press(600, 150);
    bitmap().line(40, 600, 80, 600, kGreen);
    press(600, 150, Button::kRightButton);
    EXPECT_EQ(px(60, 600), colour(kWhite));
    EXPECT_EQ(s().dragTarget, 1);
    move(610, 160);
    EXPECT_EQ(s().A.x, 610);
    EXPECT_EQ(s().A.y, 160);
    release(610, 160, Button::kRightButton);
    EXPECT_EQ(s().dragTarget, 0);
    move(650, 200);
    EXPECT_EQ(s().A.x, 610);
    EXPECT_EQ(s().A.y, 160);
    release(650, 200);
}

// A press where A's letter stands is within A's reach, and the drag follows
// the pointer off the canvas: nothing bounds the vertex.
TEST_F(ToolTest, APressOnTheLetterGrabsAndTheDragLeavesTheCanvas) {
    press(600, 110);
    EXPECT_EQ(s().dragTarget, 1);
    move(860, 120);  // beyond the right edge, over the panel
    EXPECT_EQ(s().A.x, 860);
    EXPECT_EQ(s().A.y, 160);
    release(860, 120);
    EXPECT_EQ(s().dragTarget, 0);
    expectFigurePlaced();
}

// ---- The grab test

struct Grab {
    const char* name;
    float x, y;  // the press
    geometry::Vertex A;
    int target;
};

void PrintTo(const Grab& g, std::ostream* os) {
    *os << g.name;
}

class GrabTest : public ToolTest, public testing::WithParamInterface<Grab> {};

// The press picks the vertex; a move then drags that one and no other, and
// its sides and letter go with it.
TEST_P(GrabTest, PressPicksTheVertexTheMoveDrags) {
    const Grab& g = GetParam();
    s().A = g.A;
    form().PlaceSidesAndLetters();
    const geometry::Vertex A = s().A;
    const geometry::DentVertex D = s().D;

    press(g.x, g.y);
    EXPECT_EQ(s().dragTarget, g.target);
    move(g.x + 7, g.y + 3);
    EXPECT_EQ(s().A.x, A.x + (g.target == 1 ? 7 : 0));
    EXPECT_EQ(s().A.y, A.y + (g.target == 1 ? 3 : 0));
    EXPECT_EQ(s().D.x, D.x + (g.target == 4 ? 7 : 0));
    EXPECT_EQ(s().D.y, D.y + (g.target == 4 ? 3 : 0));
    expectFigurePlaced();
    release(g.x + 7, g.y + 3);
}

constexpr geometry::Vertex kA{600, 150};  // D (550, 350) is out of reach of A's tests
constexpr Grab kGrabs[] = {
    {"A_50RightAnd50Above", 650, 100, kA, 1},
    {"A_50LeftAnd50Below", 550, 200, kA, 1},
    {"A_51Right", 651, 150, kA, 0},
    {"A_51Left", 549, 150, kA, 0},
    {"A_51Above", 600, 99, kA, 0},
    {"A_51Below", 600, 201, kA, 0},
    {"D_50RightAnd50Below", 600, 400, kA, 4},
    {"D_50LeftAnd50Above", 500, 300, kA, 4},
    {"D_51Left", 499, 350, kA, 0},
    {"D_51Right", 601, 350, kA, 0},
    {"D_51Above", 550, 299, kA, 0},
    {"D_51Below", 550, 401, kA, 0},
    {"BothInReachDWins", 575, 315, {580, 300}, 4},
    {"NearB", 110, 490, kA, 0},
    {"NearC", 640, 510, kA, 0},
};
INSTANTIATE_TEST_SUITE_P(Pointer, GrabTest, testing::ValuesIn(kGrabs),
                         [](const testing::TestParamInfo<Grab>& i) {
                             return std::string(i.param.name);
                         });

// ---- Dragging

// The vertex moves by the pointer's movement, not to the pointer; its
// letter, both sides at it, the angles and the sectors follow.
TEST_F(ToolTest, DragMovesDByThePointersMovement) {
    press(530, 350);  // 20 px left of D
    move(545, 345);
    move(560, 340);
    EXPECT_EQ(s().D.x, 580);
    EXPECT_EQ(s().D.y, 340.0f);
    EXPECT_EQ(s().D.x - s().lastX, 20);
    EXPECT_EQ(letter(3).left, 530);
    EXPECT_EQ(letter(3).top, 320);
    const window::LineOverlay& da = overlays().line(canvas().Line1[3]);
    const window::LineOverlay& cd = overlays().line(canvas().Line1[2]);
    EXPECT_EQ(da.x1, 580);
    EXPECT_EQ(da.y1, 340);
    EXPECT_EQ(cd.x2, 580);
    EXPECT_EQ(cd.y2, 340);
    EXPECT_EQ(s().A.x, 600);
    expectFigurePlaced();
    release(560, 340);

    // The angles and sectors are those of the new figure.
    test_support::ScriptedPlatform platform2;
    window::Form1 moved(platform2);
    moved.state().D = {580, 340.0f};
    moved.CalcAngles();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(control(c().Label5[i]).caption, moved.controls()[c().Label5[i]].caption) << i;
    EXPECT_NE(control(c().Label5[3]).caption, test_support::shownAs(132));
    EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
}

// With nonClear ticked every step paints over the earlier ones; unticked,
// only the current figure's sectors remain and strokes are gone.
TEST_F(ToolTest, NonClearKeepsTheTrailOfSectors) {
    for (bool nonClear : {false, true}) {
        SCOPED_TRACE(nonClear ? "nonClear ticked" : "nonClear cleared");
        restart();
        if (nonClear) click(c().Check3);
        ASSERT_EQ(ticked(c().Check3), nonClear);
        bitmap().line(40, 600, 80, 600, kGreen);
        press(600, 150);
        move(650, 150);
        move(700, 150);
        release(700, 150);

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
TEST_F(ToolTest, RightPressWithAToolOnRepaintsAndKeepsTheTool) {
    for (Tool tool : {Tool::Memo, Tool::Line}) {
        SCOPED_TRACE(nameOf(tool));
        restart();
        click(c().Command5);
        drag(100, 300, 300, 250);  // straight line 1
        click(c().Command3);
        click(c().Option1[6]);  // thick blue
        drag(100, 100, 400, 100);
        ASSERT_EQ(px(250, 100), colour(kBlue));
        if (tool == Tool::Line) click(c().Command5);

        rightClick();
        EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
        expectMode(tool);
        EXPECT_EQ(s().memoColor, kBlue);
        EXPECT_EQ(bitmap().drawWidth(), 6);
        EXPECT_EQ(lineOf(1), (Seg{100, 300, 300, 250}));
        EXPECT_TRUE(ticked(c().Check1[0]));
    }
}

// ---- Far away

// Nothing bounds a vertex: the drag takes it wherever the pointer's
// movement says, the figure is placed and painted as for any position, and
// the way back restores the figure exactly.
TEST_F(ToolTest, VerticesGoAsFarAsThePointerTakesThem) {
    struct Far {
        const char* name;
        float dx, dy;
        bool exactWayBack;
    };
    const Far cases[] = {
        {"beyond the canvas", 900, 750, true},
        {"a hundred thousand away", -100000, 250000, true},
        {"near the end of single precision", 3e38f, -3e38f, false},
    };
    const paint::Bitmap initial = bitmap();
    for (const Far& k : cases) {
        SCOPED_TRACE(k.name);
        restart();
        for (int vertex : {1, 4}) {
            SCOPED_TRACE(vertex == 1 ? "A" : "D");
            const float x = vertex == 1 ? 600 : 550, y = vertex == 1 ? 150 : 350;
            press(x, y);
            ASSERT_EQ(s().dragTarget, vertex);
            move(x + k.dx, y + k.dy);
            release(x + k.dx, y + k.dy);
            const float wantX = x + (float(x + k.dx) - x), wantY = y + (float(y + k.dy) - y);
            EXPECT_EQ(vertex == 1 ? s().A.x : s().D.x, wantX);
            EXPECT_EQ(vertex == 1 ? s().A.y : double(s().D.y), wantY);
            for (std::size_t i = 0; i < 4; ++i) {
                const std::string& shown = control(c().Label5[i]).caption;
                ASSERT_GE(shown.size(), 2u);
                const int degrees = std::stoi(shown.substr(1));
                EXPECT_GE(degrees, 0);
                EXPECT_LE(degrees, 360);
            }
            EXPECT_EQ(differingPixels(bitmap(), figureOnly(s().A, s().D)), 0);
            if (!k.exactWayBack) continue;
            expectFigurePlaced();
            // And back: the press on the far vertex grabs it again.
            press(x + k.dx, y + k.dy);
            ASSERT_EQ(s().dragTarget, vertex);
            move(x, y);
            release(x, y);
            EXPECT_EQ(s().A.x, 600);
            EXPECT_EQ(s().A.y, 150);
            EXPECT_EQ(s().D.x, 550);
            EXPECT_EQ(s().D.y, 350.0f);
            expectFigurePlaced();
            EXPECT_EQ(differingPixels(bitmap(), initial), 0);
        }
    }
}

}  // namespace
}  // namespace tools_test
