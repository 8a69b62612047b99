#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tool_fixture.h"

namespace tools_test {
namespace {

// A gesture in progress (a stroke, a stretch, a drag) while its tool is
// switched off: the keyboard can work the buttons at any time, with the
// mouse button still held on the canvas.
enum class Gesture { Stroke, Stretch, Drag };
enum class SwitchOff { OwnButton, OtherTool, Example, Reset };

struct Case {
    const char* name;
    Gesture gesture;
    SwitchOff by;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class GestureEnd : public ToolTest, public testing::WithParamInterface<Case> {
protected:
    window::ControlId ownButton(Gesture g) {
        return g == Gesture::Stroke ? c().Command3 : c().Command5;
    }
    window::ControlId otherButton(Gesture g) {
        return g == Gesture::Stroke ? c().Command5 : c().Command3;
    }

    void switchOff(const Case& k) {
        switch (k.by) {
            case SwitchOff::OwnButton:
                click(ownButton(k.gesture));
                break;
            case SwitchOff::OtherTool:
                click(otherButton(k.gesture));
                break;
            case SwitchOff::Example:
                click(c().Check2);  // the examples show with the panel
                click(c().Option3[2]);
                break;
            case SwitchOff::Reset:
                click(c().Command1);
                break;
        }
    }
    // The tool back on, from wherever the switch-off left things.
    void switchOnAgain(Gesture g) {
        if (s().memoMode == 1 || s().lineMode == 1) click(ownButton(g));  // off first
        if (g != Gesture::Drag) click(ownButton(g));
    }
};

// The tool goes off in the middle of its gesture, the button comes up while
// it is off, the tool comes back on and the pointer hovers: nothing draws,
// stretches or moves until the next press.
TEST_P(GestureEnd, SwitchingTheToolOffEndsItsGesture) {
    const Case& k = GetParam();
    if (k.gesture == Gesture::Stroke) click(c().Command3);
    if (k.gesture == Gesture::Stretch) click(c().Command5);
    press(600, 150);  // on A, so a press without a tool grabs it
    move(640, 180);
    ASSERT_EQ(s().penDown, k.gesture == Gesture::Stroke ? 1 : 0);
    ASSERT_EQ(s().lineDragging, k.gesture == Gesture::Stretch ? 1 : 0);
    ASSERT_EQ(s().dragTarget, k.gesture == Gesture::Drag ? 1 : 0);
    switchOff(k);
    if (k.gesture == Gesture::Drag) {
        click(c().Command3);  // a tool on in the middle of the drag
        if (k.by == SwitchOff::OtherTool) click(c().Command5);
    }

    EXPECT_EQ(s().penDown, 0);
    EXPECT_EQ(s().lineDragging, 0);
    EXPECT_EQ(s().dragTarget, 0);
    release(650, 190);

    switchOnAgain(k.gesture);
    const paint::Bitmap before = bitmap();
    const WindowState was = s();
    Seg lines[5];
    for (int i = 0; i < 5; ++i) lines[i] = lineOf(i + 1);
    const float hovers[][2] = {{300, 300}, {350, 320}, {420, 360}};
    for (const auto& p : hovers) move(p[0], p[1]);

    EXPECT_EQ(differingPixels(before, bitmap()), 0) << "the hover drew";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lineOf(i + 1), lines[i]) << "line " << i + 1 << " followed the hover";
    EXPECT_EQ(s().A.x, was.A.x);
    EXPECT_EQ(s().A.y, was.A.y);
    EXPECT_EQ(s().D.x, was.D.x);
    EXPECT_EQ(s().D.y, was.D.y);
}

constexpr Case kCases[] = {
    {"StrokeOwnButton", Gesture::Stroke, SwitchOff::OwnButton},
    {"StrokeOtherTool", Gesture::Stroke, SwitchOff::OtherTool},
    {"StrokeExample", Gesture::Stroke, SwitchOff::Example},
    {"StrokeReset", Gesture::Stroke, SwitchOff::Reset},
    {"StretchOwnButton", Gesture::Stretch, SwitchOff::OwnButton},
    {"StretchOtherTool", Gesture::Stretch, SwitchOff::OtherTool},
    {"StretchExample", Gesture::Stretch, SwitchOff::Example},
    {"StretchReset", Gesture::Stretch, SwitchOff::Reset},
    {"DragMemoOn", Gesture::Drag, SwitchOff::OwnButton},
    {"DragLineOn", Gesture::Drag, SwitchOff::OtherTool},
};
INSTANTIATE_TEST_SUITE_P(Keyboard, GestureEnd, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stretch cut short keeps the line where the pointer last took it, in its
// slot, as a release there would; the next line goes into the next slot.
TEST_F(ToolTest, AStretchCutShortKeepsItsLine) {
    click(c().Command5);
    press(100, 100);
    move(300, 200);
    click(c().Command5);
    expectMode(Tool::None);
    EXPECT_EQ(lineOf(1), (Seg{100, 100, 300, 200}));
    EXPECT_TRUE(ticked(c().Check1[0]));
    release(320, 220);
    EXPECT_EQ(lineOf(1), (Seg{100, 100, 300, 200}));

    click(c().Command5);
    EXPECT_EQ(s().lineSlot, 2);
}

// By the reset the stretched line is kept and then, like every line, its
// box cleared and the line parked.
TEST_F(ToolTest, AStretchEndedByTheResetLeavesNoLine) {
    click(c().Command5);
    press(100, 100);
    move(300, 200);
    click(c().Command1);
    EXPECT_FALSE(ticked(c().Check1[0]));
    EXPECT_EQ(lineOf(1), (Seg{1000, 100, 1000, 200}));
    release(320, 220);
    click(c().Command5);
    EXPECT_EQ(s().lineSlot, 1);
}

}  // namespace
}  // namespace tools_test
