#include "pointer/PointerRouter.h"

#include <QCheckBox>
#include <cmath>

#include "app/Form1.h"
#include "pointer/LineTool.h"
#include "pointer/MemoPen.h"

void PointerRouter::MouseDown(int button, float x, float y) {
    WindowState& s = f_.state();
    if (button == kLeftButton) {
        if (s.memoMode == 0 && s.lineMode == 0) grabTest(x, y);
        if (s.memoMode == 1) f_.memoPen().press();
        if (s.lineMode == 1) f_.lineTool().start(x, y);
    }
    if (button == kRightButton) {
        f_.clearCanvas();
        f_.PaintAngleMarks();  // the angles are current; only the sectors return
    }
    s.lastX = x;
    s.lastY = y;
}

void PointerRouter::MouseMove(int /*button*/, float x, float y) {
    WindowState& s = f_.state();
    ShapeControl* shape = f_.controls().Shape1;
    shape->setTop(y - shape->height() / 2.0f);
    shape->setLeft(x - shape->width() / 2.0f);
    if (s.memoMode == 0 && s.lineMode == 0) {
        // A drag lasts from the grab to the next release, whatever is held.
        if (s.dragTarget == 1) dragA(x, y);
        if (s.dragTarget == 4) dragD(x, y);
    } else {
        if (s.memoMode == 1 && s.penDown == 1) f_.memoPen().move(x, y);
        if (s.lineMode == 1 && s.lineDragging == 1) f_.lineTool().move(x, y);
    }
    s.lastX = x;
    s.lastY = y;
}

void PointerRouter::MouseUp(int /*button*/, float x, float y) {
    WindowState& s = f_.state();
    if (s.memoMode == 0 && s.lineMode == 0) {
        s.dragTarget = 0;
        return;
    }
    if (s.memoMode == 1) f_.memoPen().release();
    if (s.lineMode == 1 && s.lineDragging == 1) f_.lineTool().finish(x, y);
}

void PointerRouter::endDrag() {
    f_.state().dragTarget = 0;
}

void PointerRouter::grabTest(float x, float y) {
    WindowState& s = f_.state();
    s.dragTarget = 0;
    if (std::fabs(x - s.A.x) <= kReach && std::fabs(y - s.A.y) <= kReach) s.dragTarget = 1;
    // D is tested last and wins when both are in reach.
    if (std::fabs(y - s.D.y) <= kReach && std::fabs(x - s.D.x) <= kReach) s.dragTarget = 4;
}

// The vertex moves by the pointer's movement, in single precision, so the
// offset between the press point and the vertex holds for the whole drag.
void PointerRouter::dragA(float x, float y) {
    WindowState& s = f_.state();
    Controls& c = f_.controls();
    const float dx = x - float(s.lastX);
    const float dy = y - s.lastY;
    s.A.x = float(s.A.x) + dx;
    s.A.y = float(s.A.y) + dy;
    c.Label2[0]->placeAt(c.Label2[0]->left() + dx, c.Label2[0]->top() + dy);
    c.Line1[0]->setStart(s.A.x, s.A.y);
    c.Line1[3]->setEnd(s.A.x, s.A.y);
    afterVertexMoved();
}

void PointerRouter::dragD(float x, float y) {
    WindowState& s = f_.state();
    Controls& c = f_.controls();
    const float dx = x - float(s.lastX);
    const float dy = y - s.lastY;
    s.D.x = float(s.D.x) + dx;
    s.D.y = s.D.y + dy;
    c.Label2[3]->placeAt(c.Label2[3]->left() + dx, c.Label2[3]->top() + dy);
    c.Line1[3]->setStart(s.D.x, s.D.y);
    c.Line1[2]->setEnd(s.D.x, s.D.y);
    afterVertexMoved();
}

void PointerRouter::afterVertexMoved() {
    if (!f_.controls().Check3->isChecked()) f_.clearCanvas();
    f_.CalcAngles();
    f_.PaintAngleMarks();
}
