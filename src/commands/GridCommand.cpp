/*
 * Flips the grid on a click: the handler passes the opposite of gridOn to setGridShown, which
 * stores it for the next click.
 */
#include "commands/GridCommand.h"

#include "window/Form1.h"

namespace commands {

void setGridShown(window::Form1& form, bool shown) {
    window::Overlays& o = form.overlays();
    for (window::LineId l : form.canvas().Line2) o.setVisible(l, shown);
    for (window::LineId l : form.canvas().Line3) o.setVisible(l, shown);
    form.controls().setBold(form.controls().Command4, shown);
    form.state().gridOn = shown ? 1 : 0;
}

void GridCommand::Command4Click() {
    // Any nonzero gridOn counts as shown, so 1 passes false and ends as 0.
    setGridShown(f_, f_.state().gridOn == 0);
}

}  // namespace commands
