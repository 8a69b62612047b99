#include "window/Input.h"

#include <cmath>

#include "window/Form1.h"

namespace window {
namespace {

bool onCanvas(float x, float y) {
    return x >= 0 && y >= 0 && x < kCanvasWidth && y < kCanvasHeight;
}

// The canvas's handlers number the left, right and middle buttons as the
// bits do; the back and forward buttons reach them as other buttons, whose
// release ends a drag. Either end of a pen works as the left button.
int handlerButton(int bit) {
    return bit & kAllButtons;
}

int lowestBit(int bits) {
    return bits & -bits;
}

}  // namespace

float Input::canvasPixel(double v) {
    return float(std::floor(v));
}

void Input::pointer(const PointerEvent& e) {
    if (e.action == PointerAction::Cancel) {
        // The system took the pointer away: the gesture ends where it was
        // last seen.
        if (!mine(e)) return;
        const int b = lowestBit(held_);
        const float x = lastX_, y = lastY_;
        dropPointer();
        if (b) f_.MouseUp(handlerButton(b), x, y);
        return;
    }
    if (!std::isfinite(e.x) || !std::isfinite(e.y)) return;
    const float x = canvasPixel(e.x), y = canvasPixel(e.y);
    // A question is modal: nothing on the canvas acts behind it.
    if (questionOpen()) return;
    const int bit = lowestBit(e.button & kAllButtons);
    switch (e.action) {
        case PointerAction::Down:
            if (!bit) return;
            if (!active_) {
                // One pointer at a time, and only from a press on the canvas.
                if (!onCanvas(x, y)) return;
                active_ = true;
                id_ = e.id;
                kind_ = e.kind;
                held_ = 0;
            } else if (!mine(e) || (held_ & bit)) {
                return;
            }
            down(bit, x, y);
            break;
        case PointerAction::Move:
            if (mine(e)) {
                move(held_, x, y);
            } else if (!active_ && (e.buttons & kAllButtons) == 0 && onCanvas(x, y)) {
                // Hovering; a drag begun elsewhere, or ended by a question,
                // is not the canvas's.
                move(0, x, y);
            }
            break;
        case PointerAction::Up:
            if (!mine(e) || !(held_ & bit)) return;
            up(bit, x, y);
            break;
        case PointerAction::Cancel:
            break;
    }
}

// A press or release somewhere new is first a move there, with the buttons
// held before it, so a tool sees every position the pointer took.
void Input::moveFirst(float x, float y) {
    if (x != lastX_ || y != lastY_) move(held_, x, y);
}

void Input::down(int bit, float x, float y) {
    moveFirst(x, y);
    held_ |= bit;
    lastX_ = x;
    lastY_ = y;
    f_.MouseDown(handlerButton(bit), x, y);
}

void Input::move(int buttons, float x, float y) {
    lastX_ = x;
    lastY_ = y;
    f_.MouseMove(handlerButton(buttons), x, y);
}

void Input::up(int bit, float x, float y) {
    moveFirst(x, y);
    held_ &= ~bit;
    if (held_ == 0) active_ = false;
    f_.MouseUp(handlerButton(bit), x, y);
}

void Input::dropPointer() {
    active_ = false;
    held_ = 0;
}

// A control acts only as the learner sees it: shown, enabled, and not
// behind a question. A shell's view may lag a step behind the records.
bool Input::acts(ControlId id) const {
    const Controls& c = f_.controls();
    if (id < 0 || std::size_t(id) >= c.size() || questionOpen()) return false;
    return c[id].visible && c[id].enabled;
}

// One activation per key press: Enter on a button when it goes down, Space
// on any button or box when it comes up where it went down. Arrow keys and
// moving the focus never act, so no example or tool is chosen on the way.
void Input::keyDown(ControlId id, Key key, bool repeat) {
    if (repeat || !acts(id)) return;
    const ControlKind kind = f_.controls()[id].spec->kind;
    if (key == Key::Space && kind != ControlKind::Label) spaceOn_ = id;
    if (key == Key::Enter && kind == ControlKind::Button) click(id);
}

void Input::keyUp(ControlId id, Key key) {
    if (key != Key::Space) return;
    const bool pressedHere = spaceOn_ == id;
    spaceOn_ = -1;
    if (pressedHere) click(id);
}

void Input::click(ControlId id) {
    if (acts(id)) f_.controls().activate(id);
}

void Input::setChecked(ControlId id, bool checked) {
    if (acts(id)) f_.controls().userSetChecked(id, checked);
}

// Asking the learner something ends a gesture in progress as a release
// would: the release itself goes to the question's dialog, and the drag or
// stroke would go on afterwards without a button held.
void Input::questionOpened() {
    ++questions_;
    f_.pointer().endGesture();
    dropPointer();
    spaceOn_ = -1;
}

void Input::questionAnswered() {
    if (questions_ > 0) --questions_;
}

}  // namespace window
