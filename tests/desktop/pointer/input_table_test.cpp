// The table of raw input sequences (tests/input/cases.txt) played through
// the real window: mouse, touch, tablet and key events into its widgets as
// the window system delivers them. While the name prompt is open its modal
// dialog takes the input, so those steps reach no widget of the window.
#include "support/input_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <memory>

#include "desktop/DesktopWindow.h"

namespace pointer_test {
namespace {

using test_support::InputStep;

// Made on the first call and handed back on later ones, so the touch steps of all cases come from
// one screen device.
QPointingDevice* touchScreen() {
    static QPointingDevice* const device =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// The two ends share a name, a system id and the stylus type and differ only in pointer type, as
// one pen turned over does. They are static because events carry a pointer to the device.
const QPointingDevice* penEnd(bool eraser) {
    static const QPointingDevice tip("table pen", 4712, QInputDevice::DeviceType::Stylus,
                                     QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position, 1, 2);
    static const QPointingDevice rubber("table pen", 4712, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Eraser,
                                        QInputDevice::Capability::Position, 1, 2);
    return eraser ? &rubber : &tip;
}

// Takes one button bit, not a mask: 0 or a value with no case of its own becomes NoButton. Masks
// go through qtButtons.
Qt::MouseButton qtButton(int bit) {
    switch (bit) {
        case window::kPrimary:
            return Qt::LeftButton;
        case window::kSecondary:
            return Qt::RightButton;
        case window::kAuxiliary:
            return Qt::MiddleButton;
        case window::kBack:
            return Qt::BackButton;
        case window::kForward:
            return Qt::ForwardButton;
        default:
            return Qt::NoButton;
    }
}

// Tries the bits from 1 up to kForward, so kForward has to stay the highest button bit. A mask of
// 5 passes the test at 1 and at 4, and those two buttons are joined.
Qt::MouseButtons qtButtons(int bits) {
    Qt::MouseButtons b;
    for (int bit = 1; bit <= window::kForward; bit <<= 1)
        if (bits & bit) b |= qtButton(bit);
    return b;
}

// A key with no case becomes Key_A, Key::D among them, so play() settles A and D itself before it
// comes here.
Qt::Key qtKey(window::Key k) {
    switch (k) {
        case window::Key::Space:
            return Qt::Key_Space;
        case window::Key::Enter:
            return Qt::Key_Return;
        case window::Key::Left:
            return Qt::Key_Left;
        case window::Key::Right:
            return Qt::Key_Right;
        case window::Key::Up:
            return Qt::Key_Up;
        case window::Key::Down:
            return Qt::Key_Down;
        default:
            return Qt::Key_A;
    }
}

// The name prompt as a modal dialog: it takes every step up to the answer.
class TableUi : public PrintUi {
public:
    // Must be set before a prompt can open, since calling an empty std::function throws. It runs
    // inside askName, while the step that opened the prompt is still being played.
    std::function<QString()> answer;
    QString askName(QWidget*, const QString&, const QString&) override { return answer(); }
    bool offerPdf(QWidget*, const QString&) override { return false; }
    void inform(QWidget*, const QString&) override {}
    QString choosePdfFile(QWidget*, const QString&) override { return {}; }
};

// playAll and takeAnswer share the cursor next_. If step 0 opens the prompt, step 1 is a move and
// step 2 the answer, playAll sets next_ to 1 and plays step 0; the prompt then uses up steps 1 and
// 2 from within that call, and playAll goes on at step 3.
class DesktopPlayer {
public:
    // The steps are kept by reference and must outlive the player. The window is shown first
    // because touch steps need its windowHandle(), which a window never shown may not have.
    explicit DesktopPlayer(const std::vector<InputStep>& steps) : steps_(steps) {
        form_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
        auto ui = std::make_unique<TableUi>();
        ui->answer = [this] { return takeAnswer(); };
        form_.platform().setUi(std::move(ui));
    }

    void playAll() {
        for (next_ = 0; next_ < steps_.size();) {
            // The cursor moves on before the step is played, so a prompt opened by this step
            // starts reading at the next one.
            const InputStep& s = steps_[next_++];
            if (s.words[0] == "expect") {
                EXPECT_EQ(test_support::checkExpectation(form_.core(), s), "");
                expectWidget(s);
            } else if (s.words[0] == "answer") {
                // Answers are normally used up by takeAnswer. One that gets here means the steps
                // before it opened no prompt.
                ADD_FAILURE() << s.line << ": no prompt is open";
            } else {
                play(s);
            }
        }
    }

private:
    // Inside the modal dialog: the steps until the answer go to it, not to
    // the window; the held buttons still change as the learner's hand does.
    QString takeAnswer() {
        while (next_ < steps_.size()) {
            const InputStep& s = steps_[next_++];
            window::PointerEvent e;
            // Called only for its update of held_; the event itself is dropped. Without it a
            // button let go during the prompt would still count as held afterwards.
            test_support::pointerEvent(s, held_, e);
            // The word and its space take 7 characters, so "answer Ann" gives "Ann", while
            // "answer" with nothing after it gives a null string.
            if (s.words[0] == "answer")
                return s.line.size() > 7 ? QString::fromStdString(s.line.substr(7)) : QString();
        }
        ADD_FAILURE() << "the prompt is never answered";
        return {};
    }

    Surface* surface() { return form_.controls().gamen->surface(); }
    QWidget* widget(const std::string& name) {
        // The name leads to an id in the core's control list, the id to its spec, and the spec's
        // name and index to the object name. The result is null when no child has that object
        // name.
        const window::ControlId id = test_support::controlNamed(form_.core().controls(), name);
        const auto* key = form_.core().controls()[id].spec;
        return form_.findChild<QWidget*>(controlKey(key->name, key->index));
    }

    // Pointer steps are tried first, since pointerEvent both recognises them and keeps held_ up to
    // date. Other steps are told apart by their words.
    void play(const InputStep& s) {
        const auto& w = s.words;
        window::PointerEvent e;
        test_support::CanvasKey ck;
        if (test_support::pointerEvent(s, held_, e)) {
            pointer(e);
        } else if (w[0] == "focus") {
            // Focus arrives as if by the Tab key, so no press comes with it.
            surface()->setFocus(Qt::TabFocusReason);
        } else if (test_support::canvasKey(w, ck)) {
            const Qt::Key key = ck.key == window::Key::A   ? Qt::Key_A
                                : ck.key == window::Key::D ? Qt::Key_D
                                                           : qtKey(ck.key);
            const Qt::KeyboardModifiers mods = ck.shift ? Qt::ShiftModifier : Qt::NoModifier;
            if (ck.repeat) {
                QKeyEvent up(QEvent::KeyRelease, key, mods, QString(), true);
                QApplication::sendEvent(surface(), &up);
            }
            QKeyEvent k(ck.down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(),
                        ck.repeat);
            QApplication::sendEvent(surface(), &k);
        } else if (w[0] == "key") {
            // The words are key, down or up, the widget, the key name and an optional repeat;
            // anything but down counts as a release.
            QWidget* target = widget(w[2]);
            target->setFocus();
            const bool repeat = w.size() > 4 && w[4] == "repeat";
            const Qt::Key key = qtKey(test_support::keyOf(w[3]));
            const QString text = key == Qt::Key_Space ? " " : key == Qt::Key_Return ? "\r" : "";
            // A held key repeats as a release and a press, both marked so.
            if (repeat) {
                QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text, true);
                QApplication::sendEvent(target, &up);
            }
            QKeyEvent k(w[1] == "down" ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                        text, repeat);
            QApplication::sendEvent(target, &k);
        } else if (w[0] == "click") {
            auto* b = qobject_cast<QAbstractButton*>(widget(w[1]));
            ASSERT_NE(b, nullptr) << s.line;
            b->click();  // as a click or tap does; nothing on a disabled one
        }
        // Lets posted events run, so that a following expectation sees their effects.
        QCoreApplication::processEvents();
    }

    // Positions are in the surface's own coordinates. Mouse and pen events go straight to the
    // surface; touches go to the window, so their points are mapped to it and Qt finds the widget.
    void pointer(const window::PointerEvent& e) {
        const QPointF at(e.x, e.y);
        const bool down = e.action == window::PointerAction::Down;
        const bool up = e.action == window::PointerAction::Up;
        switch (e.kind) {
            case window::PointerKind::Mouse: {
                const QEvent::Type type = down ? QEvent::MouseButtonPress
                                          : up ? QEvent::MouseButtonRelease
                                               : QEvent::MouseMove;
                QMouseEvent m(type, at, surface()->mapToGlobal(at), qtButton(e.button),
                              qtButtons(e.buttons), Qt::NoModifier);
                QApplication::sendEvent(surface(), &m);
                break;
            }
            case window::PointerKind::Touch: {
                const QPoint p = surface()->mapTo(&form_, at.toPoint());
                // The sequence is sent when this object goes out of scope, so all points added in
                // this block arrive as one event. With finger 1 down, pressing finger 2 sends 1 as
                // stationary and 2 as pressed.
                auto touch = QTest::touchEvent(form_.windowHandle(), touchScreen());
                // Fingers still down are reported standing.
                for (int f : fingers_)
                    if (f != e.id) touch.stationary(f);
                if (down) {
                    fingers_.push_back(e.id);
                    touch.press(e.id, p);
                } else if (up) {
                    fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), e.id),
                                   fingers_.end());
                    touch.release(e.id, p);
                } else {
                    touch.move(e.id, p);
                }
                break;
            }
            case window::PointerKind::Pen:
            case window::PointerKind::PenEraser: {
                const QEvent::Type type = down ? QEvent::TabletPress
                                          : up ? QEvent::TabletRelease
                                               : QEvent::TabletMove;
                // Pressure is 0.5 on a press or while bit 1 is held and 0 otherwise, so a hovering
                // pen reports none.
                QTabletEvent t(type, penEnd(e.kind == window::PointerKind::PenEraser), at,
                               surface()->mapToGlobal(at), down || (e.buttons & 1) ? 0.5 : 0, 0, 0,
                               0, 0, 0, Qt::NoModifier, qtButton(e.button), qtButtons(e.buttons));
                QApplication::sendEvent(surface(), &t);
                break;
            }
        }
    }

    // What the widgets show agrees with the record the expectation read.
    void expectWidget(const InputStep& s) {
        // Only five-word lines about a control's checked or bold state are compared, and only for
        // buttons; "1" means true and any other word false.
        const auto& w = s.words;
        if (w[1] != "control" || w.size() != 5) return;
        auto* b = qobject_cast<QAbstractButton*>(widget(w[2]));
        if (!b) return;
        if (w[3] == "checked") {
            EXPECT_EQ(b->isChecked(), w[4] == "1") << s.line << " (widget)";
        }
        if (w[3] == "bold") {
            EXPECT_EQ(b->font().bold(), w[4] == "1") << s.line << " (widget)";
        }
    }

    const std::vector<InputStep>& steps_;
    std::size_t next_ = 0;
    DesktopWindow form_;
    test_support::PointersHeld held_;
    // Ids of the fingers now down, needed because each touch event also lists those that did not
    // change.
    std::vector<int> fingers_;
};

// Holds no state: each case builds its own player, and with it a new window.
class DesktopInputTableTest : public testing::TestWithParam<test_support::InputCase> {};

TEST_P(DesktopInputTableTest, EveryExpectationHolds) {
    DesktopPlayer player(GetParam().steps);
    player.playAll();
}

// Test names may hold only letters, digits and underscores, so "pen: down" at index 3 becomes
// "3_pen__down". The index keeps names distinct when replacing or cutting makes them equal. The
// cast is needed because isalnum is undefined for negative char values.
std::string caseName(const testing::TestParamInfo<test_support::InputCase>& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return std::to_string(info.index) + "_" + name.substr(0, 60);
}

// The table is read when the tests are registered, not in a test body, and each case becomes a
// test of its own.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopInputTableTest,
                         testing::ValuesIn(test_support::readInputTable(KUSABI_INPUT_TABLE)),
                         caseName);

}  // namespace
}  // namespace pointer_test
