#include "tools/MemoPen.h"

#include "window/Form1.h"

namespace tools {
namespace {

struct Pen {
    int color;
    int width;
    int outline;  // eraser outline width; 0: no outline
};
constexpr Pen kPens[8] = {
    {paint::kRed, 3, 0}, {paint::kGreen, 3, 0}, {paint::kBlue, 3, 0}, {paint::kWhite, 15, 15},
    {paint::kRed, 6, 0}, {paint::kGreen, 6, 0}, {paint::kBlue, 6, 0}, {paint::kWhite, 25, 25},
};

}  // namespace

void MemoPen::Command3Click() {
    WindowState& s = f_.state();
    window::Controls& c = f_.controls();
    if (s.memoMode == 0) {
        tools_.use(*this);  // the line tool, or a drag, goes off
        for (auto id : c.Option1) c.setEnabled(id, true);
        c.select(c.Option1[0]);  // runs Option1Click(0) unless already selected
        s.memoMode = 1;
        c.setBold(c.Command3, true);
        c.setBold(c.Command5, false);
    } else {
        tools_.useNone();
    }
    s.lineMode = 0;
}

// The button that switches the pen off can be pressed from the keyboard in
// the middle of a stroke; without the release the next hover would draw.
void MemoPen::switchOff() {
    window::Controls& c = f_.controls();
    endGesture();
    for (auto id : c.Option1) c.setEnabled(id, false);
    f_.state().memoMode = 0;
    c.setBold(c.Command3, false);
    f_.overlays().setShapeVisible(false);
}

void MemoPen::endGesture() {
    release(0, 0);
}

void MemoPen::Option1Click(int index) {
    window::Overlays& o = f_.overlays();
    const Pen& pen = kPens[index];
    o.setShapeVisible(false);
    f_.state().memoColor = pen.color;
    f_.gamen().setDrawWidth(pen.width);
    if (pen.outline) {
        o.setShapeVisible(true);
        o.setShapeWidth(pen.outline);
    }
}

void MemoPen::press(float, float) {
    f_.state().penDown = 1;
}

void MemoPen::move(float x, float y) {
    WindowState& s = f_.state();
    if (s.penDown != 1) return;
    f_.gamen().line(s.lastX, double(s.lastY), x, y, int(s.memoColor));
}

void MemoPen::release(float, float) {
    WindowState& s = f_.state();
    if (s.penDown == 1) s.penDown = 0;
}

}  // namespace tools
