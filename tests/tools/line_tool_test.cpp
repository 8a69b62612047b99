#include <gtest/gtest.h>

#include <functional>

#include "tool_fixture.h"

namespace tools_test {
namespace {

class LineToolTest : public ToolTest {
protected:
    // Stretches a line with the tool on; answers the slot it went into.
    int drawLine(Seg l) {
        const int slot = int(s().lineSlot);
        press(float(l.x1), float(l.y1));
        move(float((l.x1 + l.x2) / 2), float((l.y1 + l.y2) / 2));
        move(float(l.x2), float(l.y2));
        release(float(l.x2), float(l.y2));
        return slot;
    }
    static Seg kth(int k) { return {100, 100.0 + 30 * k, 400, 120.0 + 30 * k}; }
    void fillAllSlots() {
        click(c().Command5);
        for (int k = 1; k <= 5; ++k) drawLine(kth(k));
    }
};

TEST_F(LineToolTest, FiveLinesFillTheSlotsInOrderThenTheToolSwitchesOff) {
    click(c().Command5);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        expectMode(Tool::Line);
        EXPECT_FALSE(ticked(c().Check1[std::size_t(k - 1)]));
        EXPECT_EQ(drawLine(kth(k)), k);
        EXPECT_EQ(lineOf(k), kth(k));
        EXPECT_TRUE(ticked(c().Check1[std::size_t(k - 1)]));
        for (int later = k + 1; later <= 5; ++later) {  // not yet drawn: still parked
            EXPECT_EQ(lineOf(later).x1, 1000);
            EXPECT_EQ(lineOf(later).x2, 1000);
        }
    }
    expectMode(Tool::None);
    EXPECT_EQ(s().lineSlot, 0);

    click(c().Command5);  // no free slot: stays off
    expectMode(Tool::None);
    press(200, 500);
    EXPECT_EQ(s().lineDragging, 0);
    release(200, 500);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(lineOf(k), kth(k)) << k;
}

TEST_F(LineToolTest, ClearingABoxFreesItsSlotForTheNextLine) {
    fillAllSlots();
    const Seg third = lineOf(3);
    click(c().Check1[2]);
    EXPECT_FALSE(ticked(c().Check1[2]));
    EXPECT_EQ(lineOf(3), (Seg{1000, third.y1, 1000, third.y2}));
    EXPECT_EQ(lineOf(2), kth(2));  // the others stay

    click(c().Command5);
    expectMode(Tool::Line);
    EXPECT_EQ(drawLine({50, 50, 60, 70}), 3);
    EXPECT_EQ(lineOf(3), (Seg{50, 50, 60, 70}));
    EXPECT_TRUE(ticked(c().Check1[2]));
    expectMode(Tool::None);
}

TEST_F(LineToolTest, ABoxTickedByHandWhileOffIsSkipped) {
    click(c().Check1[0]);
    EXPECT_TRUE(ticked(c().Check1[0]));
    click(c().Command5);
    EXPECT_EQ(drawLine({50, 50, 60, 70}), 2);
    EXPECT_EQ(lineOf(2), (Seg{50, 50, 60, 70}));
    EXPECT_EQ(lineOf(1).x1, 1000);
    EXPECT_EQ(lineOf(1).x2, 1000);
}

// A box cleared while the tool is on does not move the slot already chosen;
// the search after the next line finds it.
TEST_F(LineToolTest, ClearingABoxWhileOnLeavesTheChosenSlot) {
    click(c().Command5);
    for (int k = 1; k <= 3; ++k) drawLine({100, 100.0 + 30 * k, 400, 100.0 + 30 * k});
    ASSERT_EQ(s().lineSlot, 4);
    click(c().Check1[1]);
    EXPECT_EQ(lineOf(2).x1, 1000);
    EXPECT_EQ(lineOf(2).x2, 1000);
    EXPECT_EQ(s().lineSlot, 4);
    EXPECT_EQ(drawLine({10, 10, 20, 20}), 4);
    EXPECT_EQ(lineOf(4), (Seg{10, 10, 20, 20}));
    EXPECT_EQ(drawLine({30, 30, 40, 40}), 2);
    EXPECT_EQ(lineOf(2), (Seg{30, 30, 40, 40}));
    EXPECT_EQ(s().lineSlot, 5);
}

TEST_F(LineToolTest, APressAndReleaseAtOnePointLeavesAZeroLengthLine) {
    click(c().Command5);
    press(250, 260);
    release(250, 260);
    EXPECT_EQ(lineOf(1), (Seg{250, 260, 250, 260}));
    EXPECT_TRUE(ticked(c().Check1[0]));
    EXPECT_EQ(s().lineSlot, 2);
}

// While stretching the line runs from the press point to the pointer; the
// release point, not the last move, ends it.
TEST_F(LineToolTest, TheLineFollowsThePointerUntilTheRelease) {
    click(c().Command5);
    press(100, 100);
    EXPECT_EQ(lineOf(1), (Seg{100, 100, 100, 100}));
    EXPECT_FALSE(ticked(c().Check1[0]));
    move(200, 150);
    EXPECT_EQ(lineOf(1), (Seg{100, 100, 200, 150}));
    move(-50, 900);  // off the canvas: not clamped
    EXPECT_EQ(lineOf(1), (Seg{100, 100, -50, 900}));
    release(300, 50);
    EXPECT_EQ(lineOf(1), (Seg{100, 100, 300, 50}));
    EXPECT_TRUE(ticked(c().Check1[0]));
    move(400, 400);  // hovering after the release
    EXPECT_EQ(lineOf(1), (Seg{100, 100, 300, 50}));
}

// Black at every switch-on, however the tool went off; each line keeps the
// colour it was started in.
TEST_F(LineToolTest, ColourIsBlackAtEachSwitchOnAndLinesKeepTheirColours) {
    click(c().Command5);
    EXPECT_EQ(s().lineColor, paint::kBlack);
    click(c().Option2[0]);  // red
    EXPECT_EQ(s().lineColor, paint::kRed);
    drawLine({100, 100, 300, 100});
    click(c().Option2[2]);  // blue
    drawLine({100, 150, 300, 150});
    EXPECT_EQ(line4(1).rgb, rgbOf(paint::kRed));
    EXPECT_EQ(line4(2).rgb, rgbOf(paint::kBlue));

    click(c().Command5);  // off by its own button
    click(c().Command5);
    EXPECT_EQ(s().lineColor, paint::kBlack);
    EXPECT_TRUE(ticked(c().Option2[3]));
    drawLine({100, 200, 300, 200});
    EXPECT_EQ(line4(3).rgb, rgbOf(paint::kBlack));

    click(c().Option2[1]);  // green
    click(c().Command3);    // off by the memo pen
    click(c().Command5);
    EXPECT_EQ(s().lineColor, paint::kBlack);
    drawLine({100, 250, 300, 250});
    EXPECT_EQ(line4(4).rgb, rgbOf(paint::kBlack));
    EXPECT_EQ(line4(1).rgb, rgbOf(paint::kRed));
    EXPECT_EQ(line4(2).rgb, rgbOf(paint::kBlue));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(line4(k).width, 4) << k;
}

// Lines are overlays: right presses, drags, the eraser and the examples
// leave them and their boxes.
TEST_F(LineToolTest, LinesSurviveRightPressesDragsTheEraserAndExamples) {
    click(c().Command5);
    click(c().Option2[1]);  // green
    const Seg drawn{100, 400, 500, 380};
    drawLine(drawn);

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"right press, line tool on", [this] { rightClick(); }},
        {"drag of A",
         [this] {
             click(c().Command5);
             drag(600, 150, 640, 170);
             EXPECT_EQ(s().A.x, 640);  // the drag did happen
         }},
        {"thick eraser along the line",
         [this] {
             click(c().Command3);
             click(c().Option1[7]);
             drag(100, 400, 500, 380);
             EXPECT_EQ(px(300, 390), colour(paint::kWhite));  // the bitmap under it erased
         }},
        {"right press, memo on", [this] { rightClick(); }},
        {"an example",
         [this] {
             click(c().Check2);
             click(c().Option3[1]);
             EXPECT_EQ(s().memoMode, 0);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(lineOf(1), drawn);
        EXPECT_EQ(line4(1).rgb, rgbOf(paint::kGreen));
        EXPECT_EQ(line4(1).width, 4);
        EXPECT_TRUE(line4(1).visible);
        EXPECT_TRUE(ticked(c().Check1[0]));
    }
}

// Switching one tool on switches the other off; after every step the bold
// caption and the enabled option buttons match the mode.
TEST_F(LineToolTest, AtMostOneToolIsOnAndTheButtonsShowWhich) {
    struct Step {
        const char* name;
        window::ControlId (*button)(window::Controls&);
        Tool mode;
        bool outline;
    };
    using C = window::Controls;
    const Step steps[] = {
        {"memo on", [](C& c) { return c.Command3; }, Tool::Memo, false},
        {"thick eraser", [](C& c) { return c.Option1[7]; }, Tool::Memo, true},
        {"line on over the memo", [](C& c) { return c.Command5; }, Tool::Line, false},
        {"line off", [](C& c) { return c.Command5; }, Tool::None, false},
        {"line on", [](C& c) { return c.Command5; }, Tool::Line, false},
        {"memo on over the line", [](C& c) { return c.Command3; }, Tool::Memo, false},
        {"memo off", [](C& c) { return c.Command3; }, Tool::None, false},
        {"memo on", [](C& c) { return c.Command3; }, Tool::Memo, false},
        {"thin eraser", [](C& c) { return c.Option1[3]; }, Tool::Memo, true},
        {"memo off", [](C& c) { return c.Command3; }, Tool::None, false},
        {"line on", [](C& c) { return c.Command5; }, Tool::Line, false},
        {"memo on", [](C& c) { return c.Command3; }, Tool::Memo, false},
        {"thin eraser", [](C& c) { return c.Option1[3]; }, Tool::Memo, true},
        {"line on over the eraser", [](C& c) { return c.Command5; }, Tool::Line, false},
    };
    expectMode(Tool::None);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        click(step.button(c()));
        expectMode(step.mode);
        EXPECT_EQ(shape1().visible, step.outline);
    }
}

}  // namespace
}  // namespace tools_test
