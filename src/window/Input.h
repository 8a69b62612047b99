#pragma once

#include <limits>

#include "window/Controls.h"

namespace window {

class Form1;

// What kind of pointer an event comes from. A pen's eraser end is a
// pointer kind of its own, since browsers report it as another button.
enum class PointerKind { Mouse, Touch, Pen, PenEraser };

// A pointer's buttons as bits, numbered as browsers number them. A finger's
// contact and a pen's tip (either end) are the primary button, a pen's
// barrel button the secondary.
enum PointerButton : int {
    kPrimary = 1,
    kSecondary = 2,
    kAuxiliary = 4,
    kBack = 8,
    kForward = 16,
};
inline constexpr int kAllButtons = kPrimary | kSecondary | kAuxiliary | kBack | kForward;

enum class PointerAction { Down, Move, Up, Cancel };

// One raw pointer event as a shell sees it, in canvas pixels (fractions and
// far coordinates allowed). Down and Up name the one button that changed.
struct PointerEvent {
    PointerAction action = PointerAction::Move;
    int id = 0;  // tells apart pointers of one kind that are present together
    PointerKind kind = PointerKind::Mouse;
    int button = 0;   // Down, Up: one PointerButton bit
    int buttons = 0;  // the bits the device says are held after the event
    double x = 0, y = 0;
};

// A key on a focused control or on the canvas, as far as the window cares.
enum class Key { Space, Enter, Left, Right, Up, Down, Other, A, D };
// The modifier keys held with a key, as bits.
enum KeyModifier : int { kShiftKey = 1, kControlKey = 2, kAltKey = 4, kMetaKey = 8 };

// The window's input, as every shell reports it: raw pointer events on the
// canvas, keys and clicks on controls, and the questions the shell shows.
// Everything an input means is decided here, once, for every shell; what
// passes goes on to the canvas's MouseDown, MouseMove and MouseUp and to
// the controls' handlers. Keys on the canvas itself (choosing A or D and
// moving it) reach the canvas's handlers through the same down, move and up
// as a pointer's drag to the same positions.
class Input {
public:
    explicit Input(Form1& form) : f_(form) {}

    void pointer(const PointerEvent& e);
    // True while one pointer works the canvas; a shell keeps that pointer's
    // events coming to the canvas wherever it goes (a capture).
    bool hasPointer() const { return active_; }
    bool works(int id, PointerKind kind) const { return active_ && id == id_ && kind == kind_; }

    // Whether the window takes a key, on a focused control or on the
    // focused canvas: a shell passes a key it takes on to the calls below
    // and keeps it from the toolkit's own handling (which would click on
    // every repeat of Enter, or move an option button's selection with an
    // arrow); any other key stays the toolkit's (Tab, the system's
    // shortcuts). `modifiers` are KeyModifier bits.
    static bool takesKey(Key key, int modifiers, bool onCanvas);

    // A key went down on a focused control; `repeat` when the system
    // repeats a key held down.
    void keyDown(ControlId id, Key key, bool repeat);
    void keyUp(ControlId id, Key key);
    // A click or tap on a control, or an accessibility client's action.
    void click(ControlId id);
    // A value set straight on a control (an accessibility client's toggle).
    void setChecked(ControlId id, bool checked);

    // The canvas 作図面 took or lost the keyboard's focus. While it has it
    // and no tool is on, A and D choose a vertex, Space and Enter switch
    // between them, and an arrow moves the chosen one a canvas pixel (ten
    // with Shift), each repeat of a held arrow another step; the move ends
    // when the last arrow held comes up. The chosen vertex is marked.
    void canvasFocus(bool focused);
    bool canvasFocused() const { return canvasFocused_; }
    void canvasKeyDown(Key key, bool shift, bool repeat);
    void canvasKeyUp(Key key);
    int chosenVertex() const { return chosen_; }  // 1 A, 4 D, as dragTarget numbers them
    bool keyMoving() const { return arrowsHeld_ != 0; }
    // Where the chosen vertex's mark belongs now; after any input that may
    // have moved a vertex.
    void placeFocusMark();

    // The shell shows a question (the name prompt, the PDF offer, the save
    // dialog, a message) and, later, it is answered or closed.
    void questionOpened();
    void questionAnswered();
    bool questionOpen() const { return questions_ > 0; }

    // A position on the canvas to the canvas pixel under it.
    static float canvasPixel(double v);

private:
    void pointerEvent(const PointerEvent& e);
    bool mine(const PointerEvent& e) const { return works(e.id, e.kind); }
    bool acts(ControlId id) const;
    void down(int button, float x, float y);
    void move(int buttons, float x, float y);
    void up(int button, float x, float y);
    void moveFirst(float x, float y);
    void dropPointer();
    void endKeyMove();

    Form1& f_;
    bool active_ = false;
    int id_ = 0;
    PointerKind kind_ = PointerKind::Mouse;
    int held_ = 0;  // the buttons the canvas has seen go down and not up
    // Where the canvas was last told the pointer is; nowhere at first, so a
    // first press is first a move there.
    float lastX_ = std::numeric_limits<float>::quiet_NaN();
    float lastY_ = std::numeric_limits<float>::quiet_NaN();
    int questions_ = 0;
    ControlId spaceOn_ = -1;  // where Space went down, to act when it comes up
    bool canvasFocused_ = false;
    int chosen_ = 1;
    int arrowsHeld_ = 0;         // one bit per arrow key held on the canvas
    float keyX_ = 0, keyY_ = 0;  // where the keyboard's drag is
};

}  // namespace window
