#include "commands/GridCommand.h"

#include <QPushButton>

#include "app/Form1.h"

void setGridShown(Form1& form, bool shown) {
    Controls& c = form.controls();
    for (auto* l : c.Line2) l->setVisible(shown);
    for (auto* l : c.Line3) l->setVisible(shown);
    setBold(c.Command4, shown);
    form.state().gridOn = shown ? 1 : 0;
}

void GridCommand::Command4Click() {
    setGridShown(f_, f_.state().gridOn == 0);
}
