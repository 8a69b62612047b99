#pragma once

#include "tools/Tool.h"

namespace window {
class Form1;
}

namespace tools {

// No tool on: a left press near A or D grabs it, moves drag it by the
// pointer's movement, and any release lets go.
class VertexDrag : public Tool {
public:
    explicit VertexDrag(window::Form1& form) : f_(form) {}

    void press(float x, float y) override;  // the grab test
    void move(float x, float y) override;
    void release(float x, float y) override;
    void endGesture() override;
    void switchOff() override;
    // The keyboard's press takes the vertex it chose (1 A, 4 D), where the
    // grab test would let D win.
    void grab(int target);

    static constexpr float kReach = 50;  // half side of the grab square

private:
    void dragA(float x, float y);
    void dragD(float x, float y);
    void afterVertexMoved();

    window::Form1& f_;
    bool moved_ = false;  // a vertex moved since the grab
};

}  // namespace tools
