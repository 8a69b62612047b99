#pragma once

class Form1;

// The 方眼 button: shows or hides the 25-pixel grid as a whole.
class GridCommand {
public:
    explicit GridCommand(Form1& form) : f_(form) {}
    void Command4Click();

private:
    Form1& f_;
};

// The grid's visibility, its caption weight and gridOn always change together.
void setGridShown(Form1& form, bool shown);
