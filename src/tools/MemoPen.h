#pragma once

#include "tools/Tool.h"

namespace window {
class Form1;
}

namespace tools {

// The freehand memo pen and eraser (button メモ and the eight pen options).
// The eraser is the same pen in the background colour.
class MemoPen : public Tool {
public:
    MemoPen(window::Form1& form, ToolSwitch& tools) : f_(form), tools_(tools) {}

    void Command3Click();
    void Option1Click(int index);

    void press(float x, float y) override;
    void move(float x, float y) override;
    void release(float x, float y) override;
    void endGesture() override;
    // A stroke in progress ends; pens disabled, mode off, caption normal,
    // eraser outline hidden.
    void switchOff() override;

private:
    window::Form1& f_;
    ToolSwitch& tools_;
};

}  // namespace tools
