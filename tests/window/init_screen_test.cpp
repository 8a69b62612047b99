#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/core_window.h"

namespace {

using test_support::CoreWindowTest;
using test_support::differingPixels;
using test_support::shownAs;

// Everything a reset could touch, one line per field, for comparing two
// windows or one window at two times.
std::vector<std::string> snapshot(window::Form1& f) {
    std::vector<std::string> out;
    auto add = [&out](const std::string& what, auto... values) {
        std::ostringstream os;
        os.precision(17);
        os << what << ":";
        ((os << " " << values), ...);
        out.push_back(os.str());
    };
    const WindowState& s = f.state();
    add("A", s.A.x, s.A.y);
    add("B", s.B.x, s.B.y);
    add("C", s.C.x, s.C.y);
    add("D", s.D.x, s.D.y);
    add("directions", s.dirAB, s.dirAD, s.dirBA, s.angC, s.dirDA, s.dirDC);
    add("modes", s.memoMode, s.penDown, s.lineMode, s.lineDragging, s.lineSlot, s.dragTarget);
    add("colours", s.memoColor, s.lineColor);
    add("grid, panel", s.gridOn, s.angleShown);
    add("pointer", s.lastX, s.lastY);
    const window::Controls& c = f.controls();
    for (window::ControlId id = 0; id < window::ControlId(c.size()); ++id) {
        const window::Control& k = c[id];
        add(std::string(k.spec->name) + "(" + std::to_string(k.spec->index) + ")", k.caption,
            k.visible, k.enabled, k.checked, k.bold);
    }
    const window::Overlays& o = f.overlays();
    for (window::LineId id = 0; id < window::LineId(o.lineCount()); ++id) {
        const window::LineOverlay& l = o.line(id);
        add("line " + std::to_string(id), l.x1, l.y1, l.x2, l.y2, l.rgb, l.width, l.visible);
    }
    const window::ShapeOverlay& sh = o.shape();
    add("Shape1", sh.left, sh.top, sh.width, sh.height, sh.visible);
    for (window::TextId id = 0; id < window::TextId(o.textCount()); ++id) {
        const window::TextOverlay& t = o.text(id);
        add(std::string(t.name) + "(" + std::to_string(t.index) + ")", t.left, t.top, t.caption,
            t.visible);
    }
    add("draw width", f.gamen().drawWidth());
    return out;
}

void expectSame(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

class InitScreenTest : public CoreWindowTest {
protected:
    // The boxes' handler as the window has it, counting its runs.
    void countBoxHandlers() {
        for (int i = 0; i < 5; ++i)
            c().onChange(c().Check1[std::size_t(i)], [this, i] {
                ++boxRuns[std::size_t(i)];
                form().lineTool().Check1Click(i);
            });
    }
    const window::LineOverlay& line(window::LineId id) { return overlays().line(id); }
    const window::TextOverlay& text(window::TextId id) { return overlays().text(id); }

    std::array<int, 5> boxRuns{};
};

// What InitScreen must put back, and what it must leave alone.
TEST_F(InitScreenTest, RestoresTheInitialScreen) {
    test_support::ScriptedPlatform otherPlatform;
    window::Form1 pristine(otherPlatform);
    click(c().Command5);    // line tool on
    click(c().Option2[0]);  // red lines
    click(c().Command3);    // memo pen on
    click(c().Option1[7]);  // thick eraser: width 25, outline shown
    press(17, 23);          // a stroke in progress
    s().A = {300, 80};
    s().D = {700, 420};
    form().PlaceSidesAndLetters();
    bitmap().line(10, 10, 700, 600, paint::kGreen);
    c().setChecked(c().Check1[1], true);
    c().setChecked(c().Check1[3], true);
    overlays().setStart(canvas().Line4[1], 100, 100);
    overlays().setEnd(canvas().Line4[1], 300, 200);
    click(c().Command4);  // grid on
    click(c().Check2);    // panel shown
    click(c().Check3);    // nonClear
    form().setNameCaption("名前：テスト");
    ASSERT_EQ(s().penDown, 1);
    ASSERT_EQ(s().angleShown, 1);
    ASSERT_EQ(s().gridOn, 1);
    std::array<std::uint32_t, 5> lineColours;
    for (std::size_t i = 0; i < 5; ++i) lineColours[i] = line(canvas().Line4[i]).rgb;
    countBoxHandlers();

    form().InitScreen();

    expectInitialVertices();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const window::TextOverlay& want = pristine.overlays().text(pristine.canvas().Label2[i]);
        EXPECT_EQ(text(canvas().Label2[i]).left, want.left);
        EXPECT_EQ(text(canvas().Label2[i]).top, want.top);
        const window::LineOverlay& side = pristine.overlays().line(pristine.canvas().Line1[i]);
        EXPECT_EQ(line(canvas().Line1[i]).x1, side.x1);
        EXPECT_EQ(line(canvas().Line1[i]).y1, side.y1);
        EXPECT_EQ(line(canvas().Line1[i]).x2, side.x2);
        EXPECT_EQ(line(canvas().Line1[i]).y2, side.y2);
        EXPECT_EQ(control(c().Label5[i]).caption,
                  pristine.controls()[pristine.controls().Label5[i]].caption);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(control(c().Check1[i]).checked);
        EXPECT_EQ(boxRuns[i], (i == 1 || i == 3) ? 1 : 0) << "box " << i;
        EXPECT_EQ(line(canvas().Line4[i]).x1, 1000);
        EXPECT_EQ(line(canvas().Line4[i]).x2, 1000);
        EXPECT_EQ(line(canvas().Line4[i]).rgb, lineColours[i]);  // colours stay
    }
    EXPECT_EQ(line(canvas().Line4[1]).y1, 100);  // y coordinates stay
    EXPECT_EQ(line(canvas().Line4[1]).y2, 200);
    EXPECT_EQ(s().gridOn, 0);
    for (window::LineId l : canvas().Line2) EXPECT_FALSE(line(l).visible);
    for (window::LineId l : canvas().Line3) EXPECT_FALSE(line(l).visible);
    for (auto id :
         {c().Command1, c().Command2, c().Command3, c().Command4, c().Command5, c().Command6})
        EXPECT_FALSE(control(id).bold) << control(id).caption;
    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_EQ(s().lineSlot, 0);
    EXPECT_EQ(s().dragTarget, 0);
    EXPECT_FALSE(overlays().shape().visible);
    for (auto id : c().Option1) EXPECT_FALSE(control(id).enabled);
    for (auto id : c().Option2) EXPECT_FALSE(control(id).enabled);
    EXPECT_EQ(bitmap().drawWidth(), 3);

    // The bitmap is exactly the initial one: strokes and old sectors gone.
    EXPECT_EQ(differingPixels(bitmap(), pristine.gamen()), 0);

    // Left alone.
    EXPECT_TRUE(control(c().Option1[7]).checked);  // selected, now disabled
    EXPECT_EQ(c().selectedOption(), c().Option1[7]);
    EXPECT_EQ(s().memoColor, paint::kWhite);
    EXPECT_EQ(s().lineColor, paint::kRed);
    EXPECT_EQ(s().penDown, 0);  // the pen went off: its stroke ended with it
    EXPECT_EQ(s().lineDragging, 0);
    EXPECT_EQ(s().lastX, 17);
    EXPECT_EQ(s().lastY, 23);
    EXPECT_EQ(s().angleShown, 1);
    EXPECT_TRUE(control(c().Check2).checked);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(control(c().Label5[i]).visible) << i;
    EXPECT_TRUE(control(c().Check3).checked);
    EXPECT_EQ(text(canvas().Label7).caption, "名前：テスト");
    EXPECT_TRUE(text(canvas().Label7).visible);
    EXPECT_EQ(overlays().shape().width, 25);

    // A second reset runs no box handler and changes nothing.
    const std::vector<std::string> afterFirst = snapshot(form());
    const paint::Bitmap bitmapAfterFirst = bitmap();
    boxRuns = {};
    form().InitScreen();
    EXPECT_EQ(boxRuns, (std::array<int, 5>{}));
    expectSame(snapshot(form()), afterFirst);
    EXPECT_EQ(differingPixels(bitmap(), bitmapAfterFirst), 0);

    // The next line goes into slot 1, and the grid comes back at a press.
    click(c().Command5);
    EXPECT_EQ(s().lineSlot, 1);
    click(c().Command4);
    EXPECT_EQ(s().gridOn, 1);
    for (window::LineId l : canvas().Line2) EXPECT_TRUE(line(l).visible);
    for (window::LineId l : canvas().Line3) EXPECT_TRUE(line(l).visible);
}

// After start-up the window is what a reset makes of it, and a reset of a
// fresh window runs no box handler.
TEST_F(InitScreenTest, AResetOfTheInitialScreenChangesNothing) {
    const std::vector<std::string> initial = snapshot(form());
    const paint::Bitmap initialBitmap = bitmap();
    countBoxHandlers();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(c().Command1);
        EXPECT_EQ(boxRuns, (std::array<int, 5>{}));
        expectSame(snapshot(form()), initial);
        EXPECT_EQ(differingPixels(bitmap(), initialBitmap), 0);
    }
}

enum class Tool { None, Memo, Line };
struct ToolCase {
    const char* name;
    Tool tool;
};
void PrintTo(const ToolCase& t, std::ostream* os) {
    *os << t.name;
}

class ResetFromTool : public InitScreenTest, public testing::WithParamInterface<ToolCase> {};

// Whichever tool is on, the reset ends with none: flags, captions and
// option buttons all say so, and a press near A grabs it again.
TEST_P(ResetFromTool, EndsWithNoToolOn) {
    if (GetParam().tool == Tool::Memo) {
        click(c().Command3);
        click(c().Option1[5]);  // thick green
    }
    if (GetParam().tool == Tool::Line) {
        click(c().Command5);
        drag(100, 100, 200, 120);  // slot 1 taken
        ASSERT_EQ(s().lineSlot, 2);
    }
    click(c().Command4);               // a bold grid caption too
    overlays().setShapeVisible(true);  // and the outline showing, whatever the tool

    click(c().Command1);

    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_EQ(s().lineSlot, 0);
    for (auto id : {c().Command3, c().Command4, c().Command5})
        EXPECT_FALSE(control(id).bold) << control(id).caption;
    for (auto id : c().Option1) EXPECT_FALSE(control(id).enabled);
    for (auto id : c().Option2) EXPECT_FALSE(control(id).enabled);
    EXPECT_FALSE(overlays().shape().visible);
    if (GetParam().tool == Tool::Memo) {
        EXPECT_EQ(s().memoColor, paint::kGreen);  // the chosen pen stays
        EXPECT_TRUE(control(c().Option1[5]).checked);
    }

    press(600, 150);
    EXPECT_EQ(s().dragTarget, 1);
    release(600, 150);
    click(c().Command5);
    EXPECT_EQ(s().lineSlot, 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, ResetFromTool,
                         testing::Values(ToolCase{"NoTool", Tool::None},
                                         ToolCase{"MemoPen", Tool::Memo},
                                         ToolCase{"StraightLine", Tool::Line}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel is not the reset's: shown, it stays shown, with the values of
// the initial figure; hidden, it stays hidden.
TEST_F(InitScreenTest, KeepsThePanelAsItIsWithTheInitialValues) {
    click(c().Check2);
    s().A = {300, 80};
    form().CalcAngles();
    ASSERT_NE(control(c().Label5[0]).caption, shownAs(41));

    click(c().Command1);

    EXPECT_EQ(s().angleShown, 1);
    EXPECT_TRUE(control(c().Check2).checked);
    const int initial[4] = {41, 35, 56, 132};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(control(c().Label3[i]).visible);
        EXPECT_TRUE(control(c().Label5[i]).visible);
        EXPECT_TRUE(control(c().Label6[i]).visible);
        EXPECT_TRUE(control(c().Option3[i]).visible);
        EXPECT_EQ(control(c().Label5[i]).caption, shownAs(initial[i]));
    }

    click(c().Check2);
    click(c().Command1);
    EXPECT_EQ(s().angleShown, 0);
    EXPECT_FALSE(control(c().Check2).checked);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(control(c().Label5[i]).visible) << i;
}

// A grab does not outlive the reset: the keyboard can press 初期画面 while
// the button is held on A, and the next moves must leave the new figure be.
TEST_F(InitScreenTest, EndsAVertexDrag) {
    press(600, 150);
    move(640, 170);
    ASSERT_EQ(s().A.x, 640);
    click(c().Command1);
    EXPECT_EQ(s().dragTarget, 0);
    move(660, 200);
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(line(canvas().Line1[0]).x1, 600);
    EXPECT_EQ(text(canvas().Label2[0]).left, 590);
    release(660, 200);
}

}  // namespace
