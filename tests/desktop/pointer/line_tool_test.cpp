/*
 * Clicks the tool buttons and draws in the window, then checks the line tool's state, its lines,
 * their check boxes and their colours. A line goes into one of five slots, and a ticked box marks
 * a slot as taken. Slots count from 1 in the state but from 0 in the control arrays, so slot k is
 * Line4[k - 1] and Check1[k - 1]. Command5 must be clicked before a line can be drawn; a second
 * click, Command3 or the filling of the last free slot switches the tool off again.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

// fromRgb ignores alpha and gives an opaque colour, so only red, green and blue come from the
// palette.
QColor qColour(int paletteIndex) {
    return QColor::fromRgb(paint::paletteColor(paletteIndex));
}

class LineToolTest : public PointerTest {
protected:
    // The slot counts from 1; 0, the value of lineSlot once all slots are full, must not be
    // passed.
    QLineF lineOf(int slot) {
        const LineControl* l = c().Line4[slot - 1];
        return {l->x1(), l->y1(), l->x2(), l->y2()};
    }
    // Stretches a line with the tool on; answers the slot it went into.
    int drawLine(QPoint from, QPoint to) {
        // Read before the press, because finishing the line moves lineSlot on to the next free
        // slot or to 0.
        const int slot = int(s().lineSlot);
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
        return slot;
    }
    // Expects the tool off and all slots free, since the click toggles. The fifth line leaves the
    // tool off again.
    void fillAllSlots() {
        c().Command5->click();
        for (int k = 1; k <= 5; ++k) drawLine({100, 100 + 30 * k}, {400, 120 + 30 * k});
    }
    // The bold caption and the enabled options always tell the mode.
    void expectMode(Tool t) {
        // Tool::None matches neither comparison, so it asks for both modes 0, both captions plain
        // and both option groups disabled.
        EXPECT_EQ(s().memoMode, t == Tool::Memo);
        EXPECT_EQ(s().lineMode, t == Tool::Line);
        EXPECT_EQ(c().Command3->font().bold(), t == Tool::Memo);
        EXPECT_EQ(c().Command5->font().bold(), t == Tool::Line);
        for (auto* o : c().Option1) EXPECT_EQ(o->isEnabled(), t == Tool::Memo);
        for (auto* o : c().Option2) EXPECT_EQ(o->isEnabled(), t == Tool::Line);
    }
};

TEST_F(LineToolTest, FiveLinesFillTheSlotsInOrderThenTheToolSwitchesOff) {
    c().Command5->click();
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        // Checked before each line, so the tool has to stay on from one line to the next.
        expectMode(Tool::Line);
        const QPoint from(100, 100 + 30 * k), to(400, 120 + 30 * k);
        EXPECT_EQ(drawLine(from, to), k);
        EXPECT_EQ(lineOf(k), QLineF(from, to));
        EXPECT_TRUE(c().Check1[k - 1]->isChecked());
    }
    expectMode(Tool::None);
    EXPECT_EQ(s().lineSlot, 0);

    c().Command5->click();  // no free slot: stays off
    expectMode(Tool::None);
    press({200, 500});
    EXPECT_EQ(s().lineDragging, 0);
    release({200, 500});
}

TEST_F(LineToolTest, ClearingABoxFreesItsSlotForTheNextLine) {
    fillAllSlots();
    const QLineF third = lineOf(3);
    c().Check1[2]->click();
    // Clearing a box moves both ends to x 1000 and keeps their heights: slot 3 goes from (100,
    // 190)-(400, 210) to (1000, 190)-(1000, 210).
    EXPECT_EQ(lineOf(3), QLineF(1000, third.y1(), 1000, third.y2()));

    // Slot 3 is the only free one, so this single line fills the set and the tool goes off after
    // it.
    c().Command5->click();
    expectMode(Tool::Line);
    EXPECT_EQ(drawLine({50, 50}, {60, 70}), 3);
    EXPECT_EQ(lineOf(3), QLineF(50, 50, 60, 70));
    EXPECT_TRUE(c().Check1[2]->isChecked());
    expectMode(Tool::None);
}

TEST_F(LineToolTest, ABoxTickedByHandWhileOffIsSkipped) {
    c().Check1[0]->click();
    c().Command5->click();
    EXPECT_EQ(drawLine({50, 50}, {60, 70}), 2);
    EXPECT_EQ(lineOf(2), QLineF(50, 50, 60, 70));
    EXPECT_EQ(lineOf(1).x1(), 1000);
    EXPECT_EQ(lineOf(1).x2(), 1000);
}

// A box cleared while the tool is on does not move the slot already chosen;
// the search after the next line finds it.
TEST_F(LineToolTest, ClearingABoxWhileOnLeavesTheChosenSlot) {
    c().Command5->click();
    for (int k = 1; k <= 3; ++k) drawLine({100, 100 + 30 * k}, {400, 100 + 30 * k});
    ASSERT_EQ(s().lineSlot, 4);
    c().Check1[1]->click();
    EXPECT_EQ(lineOf(2).x1(), 1000);
    EXPECT_EQ(s().lineSlot, 4);
    EXPECT_EQ(drawLine({10, 10}, {20, 20}), 4);
    EXPECT_EQ(lineOf(4), QLineF(10, 10, 20, 20));
    // Slots 2 and 5 were both free after the line in slot 4, and the lower one is taken. With 1 to
    // 4 ticked again, 5 is next.
    EXPECT_EQ(drawLine({30, 30}, {40, 40}), 2);
    EXPECT_EQ(lineOf(2), QLineF(30, 30, 40, 40));
    EXPECT_EQ(s().lineSlot, 5);
}

// There is no least length: a press and release without a move still takes the slot, ticks its box
// and moves on to slot 2.
TEST_F(LineToolTest, APressAndReleaseAtOnePointLeavesAZeroLengthLine) {
    c().Command5->click();
    press({250, 260});
    release({250, 260});
    EXPECT_EQ(lineOf(1), QLineF(250, 260, 250, 260));
    EXPECT_TRUE(c().Check1[0]->isChecked());
    EXPECT_EQ(s().lineSlot, 2);
}

// Black at every switch-on, however the tool went off; each line keeps the
// colour it was started in.
TEST_F(LineToolTest, ColourIsBlackAtEachSwitchOnAndLinesKeepTheirColours) {
    c().Command5->click();
    EXPECT_EQ(s().lineColor, paint::kBlack);
    c().Option2[0]->click();  // red
    drawLine({100, 100}, {300, 100});
    c().Option2[2]->click();  // blue
    drawLine({100, 150}, {300, 150});
    EXPECT_EQ(c().Line4[0]->color(), qColour(paint::kRed));
    EXPECT_EQ(c().Line4[1]->color(), qColour(paint::kBlue));

    c().Command5->click();  // off by its own button
    c().Command5->click();
    EXPECT_EQ(s().lineColor, paint::kBlack);
    // The option button has to go back to black along with the state, or it would show a colour
    // that is not in use.
    EXPECT_TRUE(c().Option2[3]->isChecked());
    drawLine({100, 200}, {300, 200});
    EXPECT_EQ(c().Line4[2]->color(), qColour(paint::kBlack));

    c().Option2[1]->click();  // green
    c().Command3->click();    // off by the memo pen
    c().Command5->click();
    EXPECT_EQ(s().lineColor, paint::kBlack);
    drawLine({100, 250}, {300, 250});
    EXPECT_EQ(c().Line4[3]->color(), qColour(paint::kBlack));
    // The first two lines are checked again after the later switches, which reset the colour for
    // new lines only.
    EXPECT_EQ(c().Line4[0]->color(), qColour(paint::kRed));
    EXPECT_EQ(c().Line4[1]->color(), qColour(paint::kBlue));
}

// Lines are overlays: right presses, drags and the eraser leave them and
// their boxes, and they stay drawn over whatever the bitmap holds.
TEST_F(LineToolTest, LinesSurviveRightPressesDragsAndTheEraser) {
    c().Command5->click();
    c().Option2[1]->click();  // green
    const QLineF drawn(100, 400, 500, 380);
    // The ends are whole numbers, so toPoint loses nothing and the line can be compared exactly.
    drawLine(drawn.p1().toPoint(), drawn.p2().toPoint());

    auto rightPress = [this] {
        press({50, 50}, Qt::RightButton);
        release({50, 50}, Qt::RightButton);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // The steps build on each other and must stay in order: each starts with the tool the one
    // before it left on.
    const Step steps[] = {
        {"right press, line tool on", rightPress},
        {"drag of A",
         [this] {
             // Switches the line tool off first; with it on, the drag would draw a second line.
             c().Command5->click();
             drag({600, 150}, {640, 170});
         }},
        {"thick eraser along the line",
         [this] {
             c().Command3->click();
             c().Option1[7]->click();
             drag({100, 400}, {500, 380});
         }},
        {"right press, memo on", rightPress},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(lineOf(1), drawn);
        EXPECT_EQ(c().Line4[0]->color(), qColour(paint::kGreen));
        EXPECT_TRUE(c().Line4[0]->isVisible());
        EXPECT_TRUE(c().Check1[0]->isChecked());
        // (300, 390) is the midpoint of (100, 400)-(500, 380), so it lies on the line and under
        // the eraser's path. It must still show green there.
        EXPECT_EQ(shown().pixel(300, 390), qColour(paint::kGreen).rgb());
    }
    EXPECT_EQ(s().A.x, 640);  // the drag did happen
}

// Switching one tool on switches the other off; after every step the bold
// caption and the enabled option buttons match the mode.
TEST_F(LineToolTest, AtMostOneToolIsOnAndTheButtonsShowWhich) {
    // The mode and outline are those expected after the act. The acts capture nothing and are
    // given the controls, so plain function pointers are enough.
    struct Step {
        const char* name;
        void (*act)(Controls&);
        Tool mode;
        bool outline;
    };
    // The outline belongs to the two eraser options. It goes when the memo pen goes off, and
    // switching the pen on again does not bring it back, which is why "memo on" is repeated after
    // an eraser step.
    const Step steps[] = {
        {"memo on", [](Controls& c) { c.Command3->click(); }, Tool::Memo, false},
        {"thick eraser", [](Controls& c) { c.Option1[7]->click(); }, Tool::Memo, true},
        {"line on over the memo", [](Controls& c) { c.Command5->click(); }, Tool::Line, false},
        {"line off", [](Controls& c) { c.Command5->click(); }, Tool::None, false},
        {"line on", [](Controls& c) { c.Command5->click(); }, Tool::Line, false},
        {"memo on over the line", [](Controls& c) { c.Command3->click(); }, Tool::Memo, false},
        {"memo off", [](Controls& c) { c.Command3->click(); }, Tool::None, false},
        {"memo on", [](Controls& c) { c.Command3->click(); }, Tool::Memo, false},
        {"thin eraser", [](Controls& c) { c.Option1[3]->click(); }, Tool::Memo, true},
        {"memo off", [](Controls& c) { c.Command3->click(); }, Tool::None, false},
        {"line on", [](Controls& c) { c.Command5->click(); }, Tool::Line, false},
    };
    expectMode(Tool::None);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(c());
        expectMode(step.mode);
        EXPECT_EQ(c().Shape1->isVisible(), step.outline);
    }
}

}  // namespace
}  // namespace pointer_test
