// The edges of window::Input that the table of sequences does not reach:
// positions no pointer can be at, a pointer the system takes away, keys
// that move between controls, questions within questions, and the
// geometry the shells draw from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/quiet_platform.h"
#include "window/Form1.h"

namespace {

using window::PointerAction;
using window::PointerEvent;
using window::PointerKind;

class InputTest : public testing::Test {
protected:
    void pointer(PointerAction a, double x, double y, int button = window::kPrimary, int id = 1,
                 PointerKind kind = PointerKind::Mouse) {
        const int buttons = a == PointerAction::Up ? 0 : window::kPrimary;
        form.input().pointer({a, id, kind, a == PointerAction::Move ? 0 : button, buttons, x, y});
    }
    const WindowState& s() const { return form.state(); }
    window::Controls& c() { return form.controls(); }

    test_support::QuietPlatform platform;
    window::Form1 form{platform};
};

TEST_F(InputTest, APositionThatIsNoNumberIsNoEvent) {
    pointer(PointerAction::Down, 600, 150);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
        pointer(PointerAction::Move, bad, 170);
        pointer(PointerAction::Move, 620, bad);
    }
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(s().dragTarget, 1);
    // Far but finite: the drag follows, to the pixel under the pointer.
    pointer(PointerAction::Move, 1e7 + 0.75, -1e7 - 0.25);
    EXPECT_EQ(s().A.x, 10000000);
    EXPECT_EQ(s().A.y, -10000001);
}

TEST_F(InputTest, APressOffTheCanvasIsNotTheCanvas) {
    struct Case {
        double x, y;
        bool taken;
    };
    for (const Case k : {Case{-0.5, 150, false}, Case{0, 0, true}, Case{801.9, 625.9, true},
                         Case{802, 300, false}, Case{400, 626, false}, Case{400, -1e9, false}}) {
        pointer(PointerAction::Down, k.x, k.y);
        EXPECT_EQ(form.input().hasPointer(), k.taken) << k.x << ", " << k.y;
        pointer(PointerAction::Up, k.x, k.y);
        EXPECT_FALSE(form.input().hasPointer());
    }
}

// A lost capture or a gesture of the system's: the drag ends where the
// pointer was last seen, and that pointer's later events are nobody's.
TEST_F(InputTest, APointerTakenAwayEndsItsGestureWhereItWasLastSeen) {
    pointer(PointerAction::Down, 600, 150, window::kPrimary, 7, PointerKind::Touch);
    pointer(PointerAction::Move, 620, 170, 0, 7, PointerKind::Touch);
    form.input().pointer({PointerAction::Cancel, 7, PointerKind::Touch, 0, 0, 0, 0});
    EXPECT_EQ(s().dragTarget, 0);
    EXPECT_FALSE(form.input().hasPointer());
    pointer(PointerAction::Move, 700, 250, 0, 7, PointerKind::Touch);
    EXPECT_EQ(s().A.x, 620);
    // Another pointer of the same id but another kind was never the canvas's.
    pointer(PointerAction::Down, 620, 170, window::kPrimary, 7, PointerKind::Pen);
    form.input().pointer({PointerAction::Cancel, 7, PointerKind::Touch, 0, 0, 0, 0});
    EXPECT_EQ(s().dragTarget, 1);
}

TEST_F(InputTest, SpaceActsWhereItCameUpOnlyIfItWentDownThere) {
    window::Input& in = form.input();
    in.keyDown(c().Command4, window::Key::Space, false);
    EXPECT_EQ(s().gridOn, 0) << "Space acts when it comes up";
    in.keyUp(c().Command1, window::Key::Space);  // the focus moved meanwhile
    in.keyUp(c().Command4, window::Key::Space);
    EXPECT_EQ(s().gridOn, 0);
    in.keyDown(c().Command4, window::Key::Space, false);
    in.keyUp(c().Command4, window::Key::Space);
    EXPECT_EQ(s().gridOn, 1);
    // Enter works buttons only; a label or no control at all takes nothing.
    in.keyDown(c().Check2, window::Key::Enter, false);
    EXPECT_EQ(s().angleShown, 0);
    for (window::ControlId id : {c().Label1, window::ControlId(-1), window::ControlId(9999)}) {
        in.keyDown(id, window::Key::Enter, false);
        in.keyDown(id, window::Key::Space, false);
        in.keyUp(id, window::Key::Space);
        in.click(id);
    }
    EXPECT_EQ(s().gridOn, 1);
}

TEST_F(InputTest, EveryQuestionIsAnsweredBeforeTheCanvasActsAgain) {
    window::Input& in = form.input();
    in.questionOpened();
    in.questionOpened();  // the PDF offer after the print's message, say
    in.questionAnswered();
    pointer(PointerAction::Down, 600, 150);
    EXPECT_EQ(s().dragTarget, 0);
    in.click(c().Command4);
    EXPECT_EQ(s().gridOn, 0);
    in.questionAnswered();
    in.questionAnswered();  // one answer too many changes nothing
    pointer(PointerAction::Down, 600, 150);
    EXPECT_EQ(s().dragTarget, 1);
    in.questionOpened();
    EXPECT_EQ(s().dragTarget, 0);
    in.click(c().Command4);
    EXPECT_EQ(s().gridOn, 0) << "the extra answer left no credit";
    in.questionAnswered();
    pointer(PointerAction::Move, 650, 200);
    EXPECT_EQ(s().A.x, 600) << "the pointer held since the question drags nothing";
}

// What the shells draw the eraser outline from: a ring as wide as the box's
// smaller side, centred on the pointer's pixel, not drawn far off.
TEST(EraserRing, IsCentredOnThePointersPixel) {
    struct Case {
        const char* name;
        int width;
        double left, top;
        bool shown;
        int diameter;
        double ringLeft, ringTop;
    };
    // The box is placed as the canvas's MouseMove places it around (x, y).
    auto place = [](double x, double y, int width) {
        return std::pair<double, double>{x - width / 2.0, y - 17 / 2.0};
    };
    const auto thin = place(300, 200, 15), thick = place(300, 200, 25);
    const auto far = place(-40, 200, 15);
    for (const Case k : {
             Case{"thin eraser", 15, thin.first, thin.second, true, 15, 293, 193},
             Case{"thick eraser", 25, thick.first, thick.second, true, 17, 292, 192},
             Case{"well off the canvas", 15, far.first, far.second, false, 15, 0, 0},
         }) {
        window::Overlays o;
        o.setShapeWidth(k.width);
        o.setShapeLeft(k.left);
        o.setShapeTop(k.top);
        const window::Ring r = o.ring();
        EXPECT_EQ(r.shown, k.shown) << k.name;
        EXPECT_EQ(r.diameter, k.diameter) << k.name;
        if (!k.shown) continue;
        EXPECT_EQ(r.left, k.ringLeft) << k.name;
        EXPECT_EQ(r.top, k.ringTop) << k.name;
        // The pointer's pixel (300, 200) is the middle one of the ring's box.
        EXPECT_EQ(r.left + (r.diameter - 1) / 2.0, 300) << k.name;
        EXPECT_EQ(r.top + (r.diameter - 1) / 2.0, 200) << k.name;
    }
}

TEST(ShownPixel, IsTheWholePixelKeptWithinAHundredThousand) {
    struct Case {
        double v;
        int shown;
    };
    for (const Case k :
         {Case{12.9, 12}, Case{-0.5, -1}, Case{99999.99, 99999}, Case{1e9, 100000},
          Case{-1e30, -100000}, Case{std::nan(""), -100000}, Case{HUGE_VAL, -100000}})
        EXPECT_EQ(window::shownPixel(k.v), k.shown) << k.v;
}

// Which keys the window takes from a shell, and so keeps from the
// toolkit: its own keys, not a shortcut, the vertex keys on the canvas
// alone, and the arrows on a control always (a toolkit's option buttons
// would move their selection with Ctrl+arrow too).
TEST(TakesKey, ItsOwnKeysWithoutAShortcutsModifier) {
    using window::Input;
    using window::Key;
    struct Case {
        const char* name;
        Key key;
        int modifiers;
        bool onControl, onCanvas;
    };
    for (const Case k : {
             Case{"Space", Key::Space, 0, true, true},
             Case{"Enter", Key::Enter, 0, true, true},
             Case{"an arrow", Key::Left, 0, true, true},
             Case{"Shift+arrow", Key::Right, window::kShiftKey, true, true},
             Case{"A", Key::A, 0, false, true},
             Case{"Shift+D", Key::D, window::kShiftKey, false, true},
             Case{"Ctrl+arrow", Key::Up, window::kControlKey, true, false},
             Case{"Alt+arrow", Key::Left, window::kAltKey, true, false},
             Case{"Alt+Enter", Key::Enter, window::kAltKey, false, false},
             Case{"Meta+A", Key::A, window::kMetaKey, false, false},
             Case{"any other key", Key::Other, 0, false, false},
         }) {
        EXPECT_EQ(Input::takesKey(k.key, k.modifiers, false), k.onControl) << k.name;
        EXPECT_EQ(Input::takesKey(k.key, k.modifiers, true), k.onCanvas) << k.name;
    }
}

}  // namespace
