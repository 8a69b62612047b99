#pragma once

class Form1;

// Up to five straight lines (button 直線, the colour options and the slot
// boxes 1 to 5). A slot's line is an overlay; its box says the slot is used.
class LineTool {
public:
    explicit LineTool(Form1& form) : f_(form) {}

    void Command5Click();
    void Option2Click(int index);
    void Check1Click(int index);
    // A stretch in progress ends as a release would end it, then colours
    // disabled, mode off, caption normal.
    void switchOff();
    void endStretch();
    void findFreeSlot();

    void start(float x, float y);
    void move(float x, float y);
    void finish(float x, float y);

    static constexpr double kParkedX = 1000;  // right of the drawable area

private:
    void keepStretchedLine();
    Form1& f_;
};
