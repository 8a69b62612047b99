#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <ostream>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

// A gesture in progress (a stroke, a stretch, a drag) while the keyboard
// switches its tool off: the focus stays on the tool buttons, since the
// canvas never takes it, so Space on a focused button can come at any time.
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

class GestureEnd : public PointerTest, public testing::WithParamInterface<Case> {
protected:
    // Space on a button, as the keyboard presses it.
    void space(QAbstractButton* b) { QTest::keyClick(b, Qt::Key_Space); }

    QAbstractButton* ownButton(Gesture g) {
        return g == Gesture::Stroke ? static_cast<QAbstractButton*>(c().Command3) : c().Command5;
    }
    QAbstractButton* otherButton(Gesture g) {
        return g == Gesture::Stroke ? static_cast<QAbstractButton*>(c().Command5) : c().Command3;
    }

    void switchOff(const Case& k) {
        switch (k.by) {
            case SwitchOff::OwnButton:
                space(ownButton(k.gesture));
                break;
            case SwitchOff::OtherTool:
                space(otherButton(k.gesture));
                break;
            case SwitchOff::Example:
                c().Check2->click();  // the examples show with the panel
                space(c().Option3[2]);
                break;
            case SwitchOff::Reset:
                space(c().Command1);
                break;
        }
    }
    // The tool back on, from wherever the switch-off left things.
    void switchOnAgain(Gesture g) {
        if (s().memoMode == 1 || s().lineMode == 1) ownButton(g)->click();  // off first
        if (g != Gesture::Drag) ownButton(g)->click();
    }
};

// The tool goes off in the middle of its gesture, the button comes up while
// it is off, the tool comes back on and the pointer hovers: nothing draws,
// stretches or moves until the next press.
TEST_P(GestureEnd, SwitchingTheToolOffEndsItsGesture) {
    const Case& k = GetParam();
    if (k.gesture == Gesture::Stroke) c().Command3->click();
    if (k.gesture == Gesture::Stretch) c().Command5->click();
    const QPoint from(600, 150);  // on A, so a press without a tool grabs it
    press(from);
    move({640, 180});
    switchOff(k);
    if (k.gesture == Gesture::Drag) {
        space(c().Command3);  // a tool on in the middle of the drag
        if (k.by == SwitchOff::OtherTool) space(c().Command5);
    }

    EXPECT_EQ(s().penDown, 0);
    EXPECT_EQ(s().lineDragging, 0);
    EXPECT_EQ(s().dragTarget, 0);
    release({650, 190});

    switchOnAgain(k.gesture);
    const paint::Bitmap before = bitmap();
    const WindowState was = s();
    QLineF lines[5];
    for (int i = 0; i < 5; ++i)
        lines[i] = {c().Line4[i]->x1(), c().Line4[i]->y1(), c().Line4[i]->x2(), c().Line4[i]->y2()};
    for (const QPoint p : {QPoint(300, 300), QPoint(350, 320), QPoint(420, 360)}) hover(p);

    EXPECT_EQ(differingPixels(before, bitmap()), 0) << "the hover drew";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            QLineF(c().Line4[i]->x1(), c().Line4[i]->y1(), c().Line4[i]->x2(), c().Line4[i]->y2()),
            lines[i])
            << "line " << i + 1 << " followed the hover";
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

// A stretch cut short by the keyboard keeps the line where the pointer last
// took it, in its slot, as a release there would.
TEST_F(PointerTest, AStretchCutShortKeepsItsLine) {
    c().Command5->click();
    press({100, 100});
    move({300, 200});
    QTest::keyClick(c().Command5, Qt::Key_Space);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_FALSE(c().Command5->font().bold());
    const LineControl* l = c().Line4[0];
    EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), QLineF(100, 100, 300, 200));
    EXPECT_TRUE(c().Check1[0]->isChecked());
    release({320, 220});
    EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), QLineF(100, 100, 300, 200));

    // The next line goes into the next slot.
    c().Command5->click();
    EXPECT_EQ(s().lineSlot, 2);
}

// The keyboard still works the buttons: Space switches each tool on and off.
TEST_F(PointerTest, SpaceStillSwitchesTheTools) {
    QTest::keyClick(c().Command3, Qt::Key_Space);
    EXPECT_EQ(s().memoMode, 1);
    QTest::keyClick(c().Command5, Qt::Key_Space);
    EXPECT_EQ(s().lineMode, 1);
    EXPECT_EQ(s().memoMode, 0);
    QTest::keyClick(c().Command5, Qt::Key_Space);
    EXPECT_EQ(s().lineMode, 0);
}

}  // namespace
}  // namespace pointer_test
