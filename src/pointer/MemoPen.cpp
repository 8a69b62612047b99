#include "pointer/MemoPen.h"

#include <QPushButton>
#include <QRadioButton>

#include "app/Form1.h"
#include "pointer/LineTool.h"
#include "pointer/PointerRouter.h"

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
    Controls& c = f_.controls();
    if (s.memoMode == 0) {
        for (auto* o : c.Option1) o->setEnabled(true);
        c.Option1[0]->setChecked(true);  // runs Option1Click(0) unless already selected
        f_.pointer().endDrag();
        s.memoMode = 1;
        setBold(c.Command3, true);
        f_.lineTool().switchOff();
    } else {
        switchOff();
        s.lineMode = 0;
    }
}

// The button that switches the pen off can be pressed from the keyboard in
// the middle of a stroke; without the release the next hover would draw.
void MemoPen::switchOff() {
    Controls& c = f_.controls();
    release();
    for (auto* o : c.Option1) o->setEnabled(false);
    f_.state().memoMode = 0;
    setBold(c.Command3, false);
    c.Shape1->setVisible(false);
}

void MemoPen::Option1Click(int index) {
    Controls& c = f_.controls();
    const Pen& pen = kPens[index];
    c.Shape1->setVisible(false);
    f_.state().memoColor = pen.color;
    c.gamen->bitmap().setDrawWidth(pen.width);
    if (pen.outline) {
        c.Shape1->setVisible(true);
        c.Shape1->setWidth(pen.outline);
    }
}

void MemoPen::press() {
    f_.state().penDown = 1;
}

void MemoPen::move(float x, float y) {
    WindowState& s = f_.state();
    paint::Bitmap& b = f_.controls().gamen->bitmap();
    b.line(s.lastX, double(s.lastY), x, y, int(s.memoColor));
    f_.controls().gamen->surface()->showBitmapChanges();
}

void MemoPen::release() {
    WindowState& s = f_.state();
    if (s.penDown == 1) s.penDown = 0;
}
