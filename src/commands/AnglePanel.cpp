#include "commands/AnglePanel.h"

#include <QRadioButton>

#include "app/Form1.h"
#include "pointer/LineTool.h"
#include "pointer/MemoPen.h"

void AnglePanel::setRowsVisible(bool visible) {
    Controls& c = f_.controls();
    for (int i = 0; i < 4; ++i) {
        c.Label3[i]->setVisible(visible);
        c.Label5[i]->setVisible(visible);
        c.Label6[i]->setVisible(visible);
        c.Option3[i]->setVisible(visible);
    }
}

// Decided by the state, not by the tick: the two always agree, since only
// this handler changes either.
void AnglePanel::Check2Click() {
    WindowState& s = f_.state();
    if (s.angleShown != 0) {
        setRowsVisible(false);
        s.angleShown = 0;
    } else {
        setRowsVisible(true);
        f_.CalcAngles();
        s.angleShown = 1;
    }
}

void AnglePanel::Option3Click(int index) {
    WindowState& s = f_.state();
    f_.lineTool().switchOff();
    f_.memoPen().switchOff();
    const Preset& p = kExamples[index];
    s.A = {p.ax, p.ay};
    s.D = {p.dx, p.dy};
    f_.PlaceSidesAndLetters();
    f_.clearCanvas();
    f_.CalcAngles();
    f_.PaintAngleMarks();
}
