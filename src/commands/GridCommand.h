#pragma once

namespace window {
class Form1;
}

namespace commands {

// The 方眼 button: shows or hides the 25-pixel grid as a whole.
class GridCommand {
public:
    explicit GridCommand(window::Form1& form) : f_(form) {}
    void Command4Click();

private:
    window::Form1& f_;
};

// The grid's visibility, its caption weight and gridOn always change together.
void setGridShown(window::Form1& form, bool shown);

}  // namespace commands
