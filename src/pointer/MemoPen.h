#pragma once

class Form1;

// The freehand memo pen and eraser (button メモ and the eight pen options).
// The eraser is the same pen in the background colour.
class MemoPen {
public:
    explicit MemoPen(Form1& form) : f_(form) {}

    void Command3Click();
    void Option1Click(int index);
    // The steps every other switch-off shares: a stroke in progress ends as
    // a release would end it, pens disabled, mode off, caption normal,
    // eraser outline hidden.
    void switchOff();

    void press();
    void move(float x, float y);
    void release();

private:
    Form1& f_;
};
