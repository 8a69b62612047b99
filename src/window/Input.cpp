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
    pointerEvent(e);
    placeFocusMark();
}

void Input::pointerEvent(const PointerEvent& e) {
    // The keyboard is moving a vertex: the canvas is its until the arrow
    // comes up.
    if (keyMoving()) return;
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
// On a control the arrows are always the window's: they never act there,
// and no toolkit may move an option button's selection with them. Other
// keys with Control, Alt or Meta are the system's shortcuts; the vertex
// keys A and D mean something on the canvas alone.
bool Input::takesKey(Key key, int modifiers, bool onCanvas) {
    if (key == Key::Other) return false;
    const bool arrow = key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down;
    if (!onCanvas && arrow) return true;
    if (modifiers & (kControlKey | kAltKey | kMetaKey)) return false;
    return onCanvas || (key != Key::A && key != Key::D);
}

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
    placeFocusMark();
}

void Input::setChecked(ControlId id, bool checked) {
    if (acts(id)) f_.controls().userSetChecked(id, checked);
    placeFocusMark();
}

// ---- the keyboard on the canvas

namespace {

int arrowBit(Key k) {
    switch (k) {
        case Key::Left:
            return 1;
        case Key::Right:
            return 2;
        case Key::Up:
            return 4;
        case Key::Down:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

void Input::canvasFocus(bool focused) {
    if (!focused) endKeyMove();
    canvasFocused_ = focused;
    placeFocusMark();
}

void Input::placeFocusMark() {
    const WindowState& s = f_.state();
    const double x = chosen_ == 4 ? s.D.x : s.A.x;
    const double y = chosen_ == 4 ? double(s.D.y) : s.A.y;
    f_.overlays().setFocusMark(canvasFocused_, x, y);
}

void Input::canvasKeyDown(Key key, bool shift, bool repeat) {
    if (!canvasFocused_ || questionOpen()) return;
    const int bit = arrowBit(key);
    if (!bit) {
        // Another vertex is chosen between moves, not during one.
        if (keyMoving() || repeat) return;
        int next = chosen_;
        if (key == Key::A) next = 1;
        if (key == Key::D) next = 4;
        if (key == Key::Space || key == Key::Enter) next = chosen_ == 1 ? 4 : 1;
        if (next == chosen_ && key != Key::A && key != Key::D) return;
        chosen_ = next;
        f_.vertexChosen(chosen_);
        placeFocusMark();
        return;
    }
    // A pointer working the canvas keeps it.
    if (active_) return;
    if (&f_.pointer().current() != &f_.pointer().vertexDrag()) {
        if (!repeat) f_.toolBlocksKeys();
        return;
    }
    const WindowState& s = f_.state();
    if (!keyMoving()) {
        // A press on the chosen vertex's pixel that grabs it, whichever
        // vertex the pointer's grab test would give.
        keyX_ = canvasPixel(chosen_ == 4 ? s.D.x : s.A.x);
        keyY_ = canvasPixel(chosen_ == 4 ? double(s.D.y) : s.A.y);
        down(kPrimary, keyX_, keyY_);
        f_.pointer().vertexDrag().grab(chosen_);
    }
    arrowsHeld_ |= bit;
    const float step = shift ? 10.0f : 1.0f;
    if (key == Key::Left) keyX_ -= step;
    if (key == Key::Right) keyX_ += step;
    if (key == Key::Up) keyY_ -= step;
    if (key == Key::Down) keyY_ += step;
    move(held_, keyX_, keyY_);
    placeFocusMark();
}

void Input::canvasKeyUp(Key key) {
    const int bit = arrowBit(key);
    if (!(arrowsHeld_ & bit)) return;
    arrowsHeld_ &= ~bit;
    if (arrowsHeld_ == 0) {
        up(kPrimary, keyX_, keyY_);
        placeFocusMark();
    }
}

// The keyboard's drag ends as a release where it was (the focus went
// elsewhere, a question was asked).
void Input::endKeyMove() {
    if (!keyMoving()) return;
    arrowsHeld_ = 0;
    up(kPrimary, keyX_, keyY_);
}

// Asking the learner something ends a gesture in progress as a release
// would: the release itself goes to the question's dialog, and the drag or
// stroke would go on afterwards without a button held.
void Input::questionOpened() {
    ++questions_;
    f_.pointer().endGesture();
    dropPointer();
    arrowsHeld_ = 0;
    spaceOn_ = -1;
}

void Input::questionAnswered() {
    if (questions_ > 0) --questions_;
}

}  // namespace window
