#include "pointer/LineTool.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/Form1.h"
#include "pointer/MemoPen.h"
#include "pointer/PointerRouter.h"

namespace {

constexpr int kLineColors[4] = {paint::kRed, paint::kGreen, paint::kBlue, paint::kBlack};

QColor paletteQColor(int index) {
    return QColor::fromRgb(paint::paletteColor(index));
}

}  // namespace

void LineTool::findFreeSlot() {
    WindowState& s = f_.state();
    const Controls& c = f_.controls();
    s.lineSlot = 0;
    for (int i = 0; i < 5; ++i)
        if (!c.Check1[i]->isChecked()) {
            s.lineSlot = i + 1;
            return;
        }
}

void LineTool::switchOff() {
    Controls& c = f_.controls();
    endStretch();
    for (auto* o : c.Option2) o->setEnabled(false);
    f_.state().lineMode = 0;
    setBold(c.Command5, false);
}

void LineTool::Command5Click() {
    WindowState& s = f_.state();
    Controls& c = f_.controls();
    if (s.lineMode != 0) {
        switchOff();
        return;
    }
    findFreeSlot();
    if (s.lineSlot == 0) return;  // all five slots used: the tool stays off
    for (auto* o : c.Option2) o->setEnabled(true);
    c.Option2[3]->setChecked(true);  // black; runs Option2Click(3) unless already selected
    f_.pointer().endDrag();
    s.lineMode = 1;
    setBold(c.Command5, true);
    f_.memoPen().switchOff();
}

void LineTool::Option2Click(int index) {
    f_.controls().Shape1->setVisible(false);
    f_.state().lineColor = kLineColors[index];
}

void LineTool::Check1Click(int index) {
    Controls& c = f_.controls();
    if (!c.Check1[index]->isChecked()) {
        c.Line4[index]->setX1(kParkedX);
        c.Line4[index]->setX2(kParkedX);
    }
}

void LineTool::start(float x, float y) {
    WindowState& s = f_.state();
    s.lineDragging = 1;
    LineControl* l = f_.controls().Line4[int(s.lineSlot) - 1];
    l->setColor(paletteQColor(int(s.lineColor)));
    l->setStart(x, y);
    l->setEnd(x, y);
}

void LineTool::move(float x, float y) {
    const WindowState& s = f_.state();
    f_.controls().Line4[int(s.lineSlot) - 1]->setEnd(x, y);
}

void LineTool::finish(float x, float y) {
    WindowState& s = f_.state();
    f_.controls().Line4[int(s.lineSlot) - 1]->setEnd(x, y);
    keepStretchedLine();
    if (s.lineSlot == 0) Command5Click();  // no slot left: the tool switches itself off
}

// The keyboard can switch the tool off in the middle of a stretch; the line
// stays where the pointer last took it, as if released there, so no later
// hover stretches it again.
void LineTool::endStretch() {
    if (f_.state().lineDragging == 1) keepStretchedLine();
}

void LineTool::keepStretchedLine() {
    WindowState& s = f_.state();
    f_.controls().Check1[int(s.lineSlot) - 1]->setChecked(
        true);  // its handler does nothing for a ticked box
    s.lineDragging = 0;
    findFreeSlot();
}
