#include "tools/VertexDrag.h"

#include <cmath>

#include "window/Form1.h"

namespace tools {

void VertexDrag::press(float x, float y) {
    WindowState& s = f_.state();
    s.dragTarget = 0;
    if (std::fabs(x - s.A.x) <= kReach && std::fabs(y - s.A.y) <= kReach) s.dragTarget = 1;
    // D is tested last and wins when both are in reach.
    if (std::fabs(y - s.D.y) <= kReach && std::fabs(x - s.D.x) <= kReach) s.dragTarget = 4;
}

// A drag lasts from the grab to the next release, whatever is held.
void VertexDrag::move(float x, float y) {
    const WindowState& s = f_.state();
    if (s.dragTarget == 1) dragA(x, y);
    if (s.dragTarget == 4) dragD(x, y);
}

void VertexDrag::release(float, float) { f_.state().dragTarget = 0; }

// A tool switched on in the middle of a drag ends it, as a release would:
// the release then goes to the tool, and the drag would go on without a
// button once the tool is off again.
void VertexDrag::switchOff() { f_.state().dragTarget = 0; }

// The vertex moves by the pointer's movement, in single precision, so the
// offset between the press point and the vertex holds for the whole drag.
void VertexDrag::dragA(float x, float y) {
    WindowState& s = f_.state();
    window::Overlays& o = f_.overlays();
    const window::CanvasIds& c = f_.canvas();
    const float dx = x - float(s.lastX);
    const float dy = y - s.lastY;
    s.A.x = float(s.A.x) + dx;
    s.A.y = float(s.A.y) + dy;
    const window::TextOverlay& letter = o.text(c.Label2[0]);
    o.placeText(c.Label2[0], letter.left + dx, letter.top + dy);
    o.setStart(c.Line1[0], s.A.x, s.A.y);
    o.setEnd(c.Line1[3], s.A.x, s.A.y);
    afterVertexMoved();
}

void VertexDrag::dragD(float x, float y) {
    WindowState& s = f_.state();
    window::Overlays& o = f_.overlays();
    const window::CanvasIds& c = f_.canvas();
    const float dx = x - float(s.lastX);
    const float dy = y - s.lastY;
    s.D.x = float(s.D.x) + dx;
    s.D.y = s.D.y + dy;
    const window::TextOverlay& letter = o.text(c.Label2[3]);
    o.placeText(c.Label2[3], letter.left + dx, letter.top + dy);
    o.setStart(c.Line1[3], s.D.x, s.D.y);
    o.setEnd(c.Line1[2], s.D.x, s.D.y);
    afterVertexMoved();
}

void VertexDrag::afterVertexMoved() {
    const window::Controls& c = f_.controls();
    if (!c[c.Check3].checked) f_.clearCanvas();
    f_.CalcAngles();
    f_.PaintAngleMarks();
}

}  // namespace tools
