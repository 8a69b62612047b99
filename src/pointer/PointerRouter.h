#pragma once

class Form1;

// The mouse on the canvas: routes each event by tool mode and button, and
// drags A or D when no tool is on.
class PointerRouter {
public:
    explicit PointerRouter(Form1& form) : f_(form) {}

    void MouseDown(int button, float x, float y);
    void MouseMove(int button, float x, float y);
    void MouseUp(int button, float x, float y);

    // Switching a tool on ends a vertex drag, as a release would: the
    // release then goes to the tool, and the drag would go on without a
    // button once the tool is off again.
    void endDrag();

    static constexpr float kReach = 50;  // half side of the grab square

private:
    void grabTest(float x, float y);
    void dragA(float x, float y);
    void dragD(float x, float y);
    void afterVertexMoved();

    Form1& f_;
};
