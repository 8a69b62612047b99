#include "commands/AnglePanel.h"

#include "window/Form1.h"

namespace commands {

void AnglePanel::setRowsVisible(bool visible) {
    window::Controls& c = f_.controls();
    for (std::size_t i = 0; i < 4; ++i) {
        c.setVisible(c.Label3[i], visible);
        c.setVisible(c.Label5[i], visible);
        c.setVisible(c.Label6[i], visible);
        c.setVisible(c.Option3[i], visible);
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
        f_.announceValues();
    }
}

// Both tools go off: the current one, through the tools' own switch.
void AnglePanel::Option3Click(int index) {
    WindowState& s = f_.state();
    f_.pointer().useNone();
    const Preset& p = kExamples[index];
    s.A = {p.ax, p.ay};
    s.D = {p.dx, p.dy};
    f_.PlaceSidesAndLetters();
    f_.clearCanvas();
    f_.CalcAngles();
    f_.PaintAngleMarks();
    f_.announceValues();
}

}  // namespace commands
