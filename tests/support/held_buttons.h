#pragma once

// The canvas's mouse events as a shell delivers them to the core window: a
// move carries the buttons held at that moment.

#include "window/Form1.h"

namespace test_support {

class HeldButtons {
public:
    void press(window::Form1& f, float x, float y, int button) {
        held_ |= button;
        f.MouseDown(button, x, y);
    }
    void move(window::Form1& f, float x, float y) { f.MouseMove(held_, x, y); }
    void release(window::Form1& f, float x, float y, int button) {
        held_ &= ~button;
        f.MouseUp(button, x, y);
    }

private:
    int held_ = 0;
};

}  // namespace test_support
