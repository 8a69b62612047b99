#pragma once

#include <array>
#include <string>
#include <vector>

#include "commands/AnglePanel.h"
#include "commands/GridCommand.h"
#include "commands/PrintCommand.h"
#include "paint/Bitmap.h"
#include "tools/PointerRouter.h"
#include "window/Controls.h"
#include "window/Input.h"
#include "window/Overlays.h"
#include "window/Platform.h"
#include "window/WindowState.h"

namespace window {

// The overlays on the canvas, by their layout names.
struct CanvasIds {
    std::array<LineId, 4> Line1{};     // sides AB, BC, CD, DA
    std::array<LineId, 5> Line4{};     // straight lines
    std::vector<LineId> Line2, Line3;  // grid, grown at start-up
    std::array<TextId, 4> Label2{};    // letters
    TextId Label7 = 0;                 // the learner's name
};

// The window `Form1` without a toolkit: its state, its controls as records,
// the canvas bitmap and the overlays above it, and every handler. A shell
// shows these and feeds the learner's input in; what the window needs from
// outside goes through `Platform`.
class Form1 {
public:
    static constexpr const char* kCaption = "多角形と角 (by Zelkaro)";

    // Runs start-up, which ends with InitScreen.
    explicit Form1(Platform& platform);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    WindowState& state() { return state_; }
    const WindowState& state() const { return state_; }
    Controls& controls() { return controls_; }
    const Controls& controls() const { return controls_; }
    Overlays& overlays() { return overlays_; }
    const Overlays& overlays() const { return overlays_; }
    const CanvasIds& canvas() const { return canvas_; }
    paint::Bitmap& gamen() { return gamen_; }
    const paint::Bitmap& gamen() const { return gamen_; }
    Platform& platform() { return platform_; }

    // The shared routines of the figure.
    void InitScreen();
    void PlaceSidesAndLetters();
    void CalcAngles();  // also writes the captions of Label5
    void PaintAngleMarks();
    void clearCanvas();  // the bitmap back to its background
    // The name label shows nothing at all while its caption is empty, not
    // even its white background.
    void setNameCaption(const std::string& caption);

    // What a screen reader says of the canvas: the figure in words, the four
    // values only while the angle panel shows them (the lesson hides them on
    // purpose), which vertex the keyboard has and how to move it.
    std::string figureDescription() const;
    // "∠A 41度、∠B 35度、∠C 56度、∠D 132度"
    std::string valuesText() const;

    // Messages for a screen reader to say once, politely, as a shell takes
    // them: the values after a move, an example or 初期画面 while the panel
    // shows, the panel shown, why the arrows do nothing. Valid until the
    // next call.
    const std::vector<std::string>& takeAnnouncements();
    void announce(const std::string& text);
    void announceValues();  // nothing while the panel is hidden
    void vertexChosen(int vertex);
    void toolBlocksKeys();

    // The canvas's mouse events, in canvas pixels.
    void MouseDown(int button, float x, float y) { pointer_.MouseDown(button, x, y); }
    void MouseMove(int button, float x, float y) { pointer_.MouseMove(button, x, y); }
    void MouseUp(int button, float x, float y) { pointer_.MouseUp(button, x, y); }

    // Where every shell's raw input goes; it decides what reaches the
    // handlers above.
    Input& input() { return input_; }

    tools::PointerRouter& pointer() { return pointer_; }
    tools::MemoPen& memoPen() { return pointer_.memoPen(); }
    tools::LineTool& lineTool() { return pointer_.lineTool(); }
    commands::PrintCommand& printCommand() { return print_; }

private:
    void buildCanvas();
    void connectHandlers();
    void Load();

    Platform& platform_;
    WindowState state_;
    Controls controls_;
    Overlays overlays_;
    CanvasIds canvas_;
    paint::Bitmap gamen_;
    tools::PointerRouter pointer_;
    commands::AnglePanel panel_;
    commands::GridCommand grid_;
    commands::PrintCommand print_;
    Input input_{*this};
    static constexpr std::size_t kMaxAnnouncements = 8;
    std::vector<std::string> announcements_, announced_;
};

}  // namespace window
