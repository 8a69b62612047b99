/*
 * Hands canvas mouse events to the current tool and swaps tools, keeping the last pointer position
 * that pen strokes and vertex drags start from.
 */
#include "tools/PointerRouter.h"

#include "window/Form1.h"

namespace tools {

PointerRouter::PointerRouter(window::Form1& form)
    : f_(form), drag_(form), memo_(form, *this), lines_(form, *this), current_(&drag_) {}

void PointerRouter::use(Tool& tool) {
    if (current_ == &tool) return;
    Tool* was = current_;
    current_ = &tool;
    was->switchOff();
}

void PointerRouter::MouseDown(int button, float x, float y) {
    WindowState& s = f_.state();
    if (button == kLeftButton) current_->press(x, y);
    if (button == kRightButton) {
        f_.clearCanvas();
        f_.PaintAngleMarks();  // the angles are current; only the sectors return
    }
    // The first move after a press measures from here.
    s.lastX = x;
    s.lastY = y;
}

void PointerRouter::MouseMove(int, float x, float y) {
    WindowState& s = f_.state();
    window::Overlays& o = f_.overlays();
    o.setShapeTop(y - o.shape().height / 2.0f);
    o.setShapeLeft(x - o.shape().width / 2.0f);
    current_->move(x, y);
    // Stored after the tool's move, which needs the old position: from 100 to 103 a vertex shifts
    // 3, otherwise 0.
    s.lastX = x;
    s.lastY = y;
}

void PointerRouter::MouseUp(int, float x, float y) {
    current_->release(x, y);
}

}  // namespace tools
