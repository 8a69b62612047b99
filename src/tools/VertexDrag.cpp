#include "tools/VertexDrag.h"

#include <cmath>

#include "window/Form1.h"

namespace tools {

void VertexDrag::press(float x, float y) {
    WindowState& s = f_.state();
    s.dragTarget = 0;
    moved_ = false;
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

void VertexDrag::grab(int target) {
    f_.state().dragTarget = std::int16_t(target);
}

// A move ends with a release: the values it left are told once, not at
// every step on the way.
void VertexDrag::release(float, float) {
    f_.state().dragTarget = 0;
    if (moved_) f_.announceValues();
    moved_ = false;
}

// A tool switched on in the middle of a drag ends it, as a release would:
// the release then goes to the tool, and the drag would go on without a
// button once the tool is off again.
void VertexDrag::switchOff() {
    endGesture();
}

void VertexDrag::endGesture() {
    f_.state().dragTarget = 0;
    moved_ = false;
}

namespace {

// The vertex moves by the pointer's movement, in single precision, so the
// offset between the press point and the vertex holds for the whole drag;
// its letter moves with it, and the two sides that meet there follow.
template <typename V>
void moveVertex(window::Form1& f, V& v, window::TextId letter, window::LineId startsAt,
                window::LineId endsAt, float x, float y) {
    WindowState& s = f.state();
    window::Overlays& o = f.overlays();
    const float dx = x - float(s.lastX);
    const float dy = y - s.lastY;
    v.x = float(v.x) + dx;
    v.y = float(v.y) + dy;
    const window::TextOverlay& l = o.text(letter);
    o.placeText(letter, l.left + dx, l.top + dy);
    o.setStart(startsAt, v.x, v.y);
    o.setEnd(endsAt, v.x, v.y);
}

}  // namespace

void VertexDrag::dragA(float x, float y) {
    const window::CanvasIds& c = f_.canvas();
    const geometry::Vertex was = f_.state().A;
    moveVertex(f_, f_.state().A, c.Label2[0], c.Line1[0], c.Line1[3], x, y);
    moved_ = moved_ || was.x != f_.state().A.x || was.y != f_.state().A.y;
    afterVertexMoved();
}

void VertexDrag::dragD(float x, float y) {
    const window::CanvasIds& c = f_.canvas();
    const geometry::DentVertex was = f_.state().D;
    moveVertex(f_, f_.state().D, c.Label2[3], c.Line1[3], c.Line1[2], x, y);
    moved_ = moved_ || was.x != f_.state().D.x || was.y != f_.state().D.y;
    afterVertexMoved();
}

void VertexDrag::afterVertexMoved() {
    const window::Controls& c = f_.controls();
    if (!c[c.Check3].checked) f_.clearCanvas();
    f_.CalcAngles();
    f_.PaintAngleMarks();
}

}  // namespace tools
