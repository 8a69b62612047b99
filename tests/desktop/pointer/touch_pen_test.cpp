// A finger on a touch screen and a pen on a tablet work the canvas as the
// left mouse button does. Each gesture runs twice on fresh shown windows,
// once with the mouse and once with the other device, all through the
// window as the window system delivers them, and the two windows must end
// alike.

#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <memory>
#include <vector>

#include "pointer_fixture.h"
#include "tools/LineTool.h"

namespace pointer_test {
namespace {

enum class Device { Mouse, Finger, Pen };

// The static keeps one registered touch screen for the whole run, shared by all finger cases.
QPointingDevice* touchScreen() {
    static QPointingDevice* const device =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// Events carry only a pointer to the device, so it has to outlive them; the static sees to that.
// The closing 1 and 2 are one contact point and two buttons, tip and barrel.
const QPointingDevice* pen() {
    static const QPointingDevice device(
        "test pen", 4711, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return &device;
}

// Owns a window that is already on screen. Showing it comes first because windowHandle(), the
// target of the events, is null until the native window exists.
class ShownWindow {
public:
    ShownWindow() : form_(std::make_unique<DesktopWindow>()) {
        form_->show();
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor. A
        // window that is not exposed is therefore reported, but the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    DesktopWindow& form() { return *form_; }
    Surface* surface() { return form_->controls().gamen->surface(); }

    // One stroke of the left button, the fingertip or the pen tip along
    // canvas points: down at the first, moves, up at the last.
    void stroke(Device d, const std::vector<QPoint>& path) {
        for (size_t i = 0; i < path.size(); ++i) {
            // Three points give Down, Move, Up and two give Down, Up. A single point would give
            // Down alone, as the first index is tested before the last, so a path needs at least
            // two points to let go again.
            const auto type = i == 0 ? Step::Down : i + 1 == path.size() ? Step::Up : Step::Move;
            step(d, type, path[i]);
        }
    }

private:
    enum class Step { Down, Move, Up };

    QWindow* window() { return form_->windowHandle(); }
    QPoint inWindow(QPoint canvas) { return surface()->mapTo(form_.get(), canvas); }

    void step(Device d, Step s, QPoint p) {
        switch (d) {
            case Device::Mouse:
                if (s == Step::Down) QTest::mousePress(window(), Qt::LeftButton, {}, inWindow(p));
                if (s == Step::Move) QTest::mouseMove(window(), inWindow(p));
                if (s == Step::Up) QTest::mouseRelease(window(), Qt::LeftButton, {}, inWindow(p));
                break;
            case Device::Finger: {
                // The sequence sends its event when it is destroyed, here on leaving the case
                // block. Point id 0 in all three steps makes them one finger's contact.
                auto touch = QTest::touchEvent(window(), touchScreen());
                if (s == Step::Down) touch.press(0, inWindow(p));
                if (s == Step::Move) touch.move(0, inWindow(p));
                if (s == Step::Up) touch.release(0, inWindow(p));
                break;
            }
            case Device::Pen: {
                const QEvent::Type type = s == Step::Down ? QEvent::TabletPress
                                          : s == Step::Up ? QEvent::TabletRelease
                                                          : QEvent::TabletMove;
                // The changed button and the held buttons follow Qt's convention: Down is left
                // with left held, Move is none with left held, and Up is left with none held.
                const Qt::MouseButton button = s == Step::Move ? Qt::NoButton : Qt::LeftButton;
                const Qt::MouseButtons held = s == Step::Up ? Qt::NoButton : Qt::LeftButton;
                const QPointF local = inWindow(p);
                QTabletEvent e(type, pen(), local, window()->mapToGlobal(local), 0.5, 0, 0, 0, 0, 0,
                               Qt::NoModifier, button, held);
                // sendEvent returns only after delivery, so the event can live on the stack.
                QCoreApplication::sendEvent(window(), &e);
                break;
            }
        }
    }

    std::unique_ptr<DesktopWindow> form_;
};

// What a gesture leaves: the figure, the tools' state and the pictures.
void expectAlike(ShownWindow& mouse, ShownWindow& other) {
    // The mouse window supplies the expected values, so the order of the arguments decides how a
    // failure reads. EXPECT throughout lets one run list all the differences.
    const WindowState& a = mouse.form().state();
    const WindowState& b = other.form().state();
    EXPECT_EQ(b.A.x, a.A.x);
    EXPECT_EQ(b.A.y, a.A.y);
    EXPECT_EQ(b.D.x, a.D.x);
    EXPECT_EQ(b.D.y, a.D.y);
    EXPECT_EQ(b.lastX, a.lastX);
    EXPECT_EQ(b.lastY, a.lastY);
    EXPECT_EQ(b.dragTarget, a.dragTarget);
    EXPECT_EQ(b.penDown, a.penDown);
    EXPECT_EQ(b.lineDragging, a.lineDragging);
    EXPECT_EQ(b.lineSlot, a.lineSlot);
    Controls& ca = mouse.form().controls();
    Controls& cb = other.form().controls();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(
            QLineF(cb.Line4[i]->x1(), cb.Line4[i]->y1(), cb.Line4[i]->x2(), cb.Line4[i]->y2()),
            QLineF(ca.Line4[i]->x1(), ca.Line4[i]->y1(), ca.Line4[i]->x2(), ca.Line4[i]->y2()))
            << "line " << i;
        EXPECT_EQ(cb.Check1[i]->isChecked(), ca.Check1[i]->isChecked()) << "box " << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cb.Label2[i]->pos(), ca.Label2[i]->pos()) << "letter " << i;
    EXPECT_EQ(cb.Shape1->left(), ca.Shape1->left());
    EXPECT_EQ(cb.Shape1->top(), ca.Shape1->top());
    // Compares the bitmaps without overlays; lines, letters and outline are covered by the
    // positions above.
    EXPECT_EQ(differingPixels(cb.gamen->bitmap(), ca.gamen->bitmap()), 0);
}

struct Gesture {
    const char* name;
    Tool tool;
    std::vector<QPoint> path;
    // What the mouse gesture did, so that two windows that both ignored
    // the gesture do not pass as alike.
    void (*effect)(DesktopWindow&);
};

// Cases keep pointers into this array, so it needs static lifetime. The names become part of test
// names and must stay unique and alphanumeric.
const Gesture kGestures[] = {
    {"DragA",
     Tool::None,
     {{600, 150}, {630, 170}, {660, 190}},
     [](DesktopWindow& f) {
         EXPECT_EQ(f.state().A.x, 660);
         EXPECT_EQ(f.state().A.y, 190);
         EXPECT_EQ(f.state().dragTarget, 0);
     }},
    // The press lands on the letter Ａ, which lets the pointer through.
    {"DragAByItsLetter",
     Tool::None,
     {{600, 110}, {580, 120}, {560, 130}},
     [](DesktopWindow& f) {
         // The press is 40 above A at (600, 150), and the drag keeps that offset: a release at y
         // 130 leaves A at y 170.
         EXPECT_EQ(f.state().A.x, 560);
         EXPECT_EQ(f.state().A.y, 170);
     }},
    {"DragD",
     Tool::None,
     {{550, 350}, {520, 380}, {500, 400}},
     [](DesktopWindow& f) {
         EXPECT_EQ(f.state().D.x, 500);
         EXPECT_EQ(f.state().D.y, 400.0f);
     }},
    {"MemoStroke",
     Tool::Memo,
     {{100, 100}, {200, 120}, {300, 100}},
     [](DesktopWindow& f) {
         // (200, 120) is the middle point of the path, so the stroke has to pass through the move
         // and not just join its ends.
         EXPECT_EQ(f.controls().gamen->bitmap().pixel(200, 120), colour(paint::kRed));
         EXPECT_EQ(f.state().penDown, 0);
     }},
    {"StraightLine",
     Tool::Line,
     {{100, 300}, {250, 300}, {400, 320}},
     [](DesktopWindow& f) {
         // The line runs straight from press to release; the middle point (250, 300) leaves no
         // trace in it.
         const LineControl* l = f.controls().Line4[0];
         EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), QLineF(100, 300, 400, 320));
         EXPECT_TRUE(f.controls().Check1[0]->isChecked());
     }},
};

struct Case {
    Device device;
    const Gesture* gesture;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.device == Device::Pen ? "pen " : "finger ") << c.gesture->name;
}

class TouchAndPen : public testing::TestWithParam<Case> {};

TEST_P(TouchAndPen, ActAsTheLeftMouseButton) {
    const Case& c = GetParam();
    ShownWindow mouse, other;
    switchOn(mouse.form().controls(), c.gesture->tool);
    switchOn(other.form().controls(), c.gesture->tool);

    mouse.stroke(Device::Mouse, c.gesture->path);
    {
        // The inner block ends the trace, so only failures of the effect check carry this label.
        SCOPED_TRACE("the mouse gesture");
        c.gesture->effect(mouse.form());
    }
    other.stroke(c.device, c.gesture->path);
    expectAlike(mouse, other);
}

std::vector<Case> allCases() {
    std::vector<Case> v;
    // The mouse is left out because it is the reference: two devices times five gestures give ten
    // cases. The inner loop takes references, as the address of a copy would dangle.
    for (Device d : {Device::Finger, Device::Pen})
        for (const Gesture& g : kGestures) v.push_back({d, &g});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Gestures, TouchAndPen, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Yields names such as PenDragA. The std::string is needed because
                             // two character pointers cannot be added.
                             return std::string(info.param.device == Device::Pen ? "Pen"
                                                                                 : "Finger") +
                                    info.param.gesture->name;
                         });

// A pen's hover moves the eraser outline as a mouse's does, and its barrel
// button, reported as the right button, clears memo strokes as the right
// mouse button does.
TEST(PenButtons, HoverMovesTheOutlineAndTheBarrelButtonClears) {
    ShownWindow w;
    Controls& c = w.form().controls();
    c.Command3->click();
    w.stroke(Device::Pen, {{100, 100}, {200, 100}});
    // Without red here first, the check after the barrel button would pass on a canvas that was
    // never drawn on.
    ASSERT_EQ(c.gamen->bitmap().pixel(150, 100), colour(paint::kRed));

    QWindow* win = w.form().windowHandle();
    // Unlike stroke(), this can send a hover or another button, and it returns whether the window
    // accepted the event.
    auto send = [&](QEvent::Type type, QPoint canvas, Qt::MouseButton b, Qt::MouseButtons held) {
        const QPointF local = w.surface()->mapTo(&w.form(), canvas);
        QTabletEvent e(type, pen(), local, win->mapToGlobal(local), 0, 0, 0, 0, 0, 0,
                       Qt::NoModifier, b, held);
        QCoreApplication::sendEvent(win, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(send(QEvent::TabletMove, {300, 200}, Qt::NoButton, Qt::NoButton));
    // The outline is centred on the pen. Dividing by 2.0 keeps the half pixel of an odd width: 33
    // would give 283.5.
    EXPECT_EQ(c.Shape1->left(), 300 - c.Shape1->width() / 2.0);
    EXPECT_EQ(c.Shape1->top(), 200 - c.Shape1->height() / 2.0);

    EXPECT_TRUE(send(QEvent::TabletPress, {300, 200}, Qt::RightButton, Qt::RightButton));
    EXPECT_TRUE(send(QEvent::TabletRelease, {300, 200}, Qt::RightButton, Qt::NoButton));
    EXPECT_NE(c.gamen->bitmap().pixel(150, 100), colour(paint::kRed));
    // Clearing the strokes leaves the memo mode on.
    EXPECT_EQ(w.form().state().memoMode, 1);
}

}  // namespace
}  // namespace pointer_test
