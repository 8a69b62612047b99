#pragma once

namespace tools {

// A pointer tool: the vertex drag (no tool on), the memo pen or the
// straight-line tool. One is current at a time; the pointer routing gives
// it the canvas's presses, moves and releases. Switching another one on
// switches the current one off through this interface, so no tool calls
// another's functions.
class Tool {
public:
    virtual ~Tool() = default;
    virtual void press(float x, float y) = 0;    // the left button went down
    virtual void move(float x, float y) = 0;     // any move, whatever is held
    virtual void release(float x, float y) = 0;  // any button came up
    // A gesture in progress ends as a release where the pointer was last
    // seen would end it; the tool stays on.
    virtual void endGesture() = 0;
    // A gesture in progress ends as a release would end it; then the
    // tool's own switch-off steps.
    virtual void switchOff() = 0;
};

// Where a tool asks to become the current one.
class ToolSwitch {
public:
    virtual ~ToolSwitch() = default;
    // Switches the current tool off and makes `tool` current; nothing when
    // it is current already.
    virtual void use(Tool& tool) = 0;
    // Back to no tool: the vertex drag.
    virtual void useNone() = 0;
};

}  // namespace tools
