#pragma once

#include "tools/LineTool.h"
#include "tools/MemoPen.h"
#include "tools/Tool.h"
#include "tools/VertexDrag.h"

namespace window {
class Form1;
}

namespace tools {

// Mouse buttons as the handlers number them.
enum MouseButtonCode { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

// The pointer on the canvas: MouseDown, MouseMove and MouseUp of `gamen`.
// Each event goes to the current tool; a right press clears the canvas in
// every mode. The tools live here, and this is where one becomes current.
class PointerRouter : public ToolSwitch {
public:
    explicit PointerRouter(window::Form1& form);

    void MouseDown(int button, float x, float y);
    void MouseMove(int button, float x, float y);
    void MouseUp(int button, float x, float y);

    // A question asked in the middle of a gesture ends it (the tool stays on).
    void endGesture() { current_->endGesture(); }

    void use(Tool& tool) override;
    void useNone() override { use(drag_); }
    const Tool& current() const { return *current_; }

    VertexDrag& vertexDrag() { return drag_; }
    MemoPen& memoPen() { return memo_; }
    LineTool& lineTool() { return lines_; }

private:
    window::Form1& f_;
    VertexDrag drag_;
    MemoPen memo_;
    LineTool lines_;
    Tool* current_;
};

}  // namespace tools
