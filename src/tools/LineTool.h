#pragma once

#include "tools/Tool.h"

namespace window {
class Form1;
}

namespace tools {

// Up to five straight lines (button 直線, the colour options and the slot
// boxes 1 to 5). A slot's line is an overlay; its box says the slot is used.
class LineTool : public Tool {
public:
    LineTool(window::Form1& form, ToolSwitch& tools) : f_(form), tools_(tools) {}

    void Command5Click();
    void Option2Click(int index);
    void Check1Click(int index);
    void findFreeSlot();

    void press(float x, float y) override;    // the line start step
    void move(float x, float y) override;     // the line move step
    void release(float x, float y) override;  // the line finish step
    void endGesture() override;
    // A stretch in progress ends as a release would end it; then colours
    // disabled, mode off, caption normal.
    void switchOff() override;

    static constexpr double kParkedX = 1000;  // right of the drawable area

private:
    void keepStretchedLine();
    window::Form1& f_;
    ToolSwitch& tools_;
};

}  // namespace tools
