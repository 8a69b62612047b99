/*
 * Sets up the window's canvas overlays, ties the controls to their handlers and keeps the figure's
 * shared routines. The constructor's three steps depend on their order: buildCanvas makes the
 * lines that Load copies, and connectHandlers must come before Load because selecting an option
 * runs its handler. Load ends in InitScreen, which Command1 also runs. A change to a vertex in
 * state_ reaches the screen through CalcAngles, PaintAngleMarks and PlaceSidesAndLetters. Spoken
 * messages take a separate path, waiting in a short queue until a shell collects them.
 */
#include "window/Form1.h"

#include "paint/PaintAngleMarks.h"

namespace window {
namespace {

constexpr std::uint32_t kBlackRgb = 0x000000;
constexpr std::uint32_t kRedRgb = 0xFF0000;

}  // namespace

// The tools and commands receive *this while the form is still under construction. Members
// declared before them, such as state_ and canvas_, exist by then, but input_ is declared last and
// does not.
Form1::Form1(Platform& platform)
    : platform_(platform),
      gamen_(kCanvasWidth, kCanvasHeight),
      pointer_(*this),
      panel_(*this),
      grid_(*this),
      print_(*this) {
    // Room for all that may wait: telling allocates no list once running.
    announcements_.reserve(kMaxAnnouncements);
    // takeAnnouncements swaps the two lists, so each serves as the queue in turn and both need the
    // room.
    announced_.reserve(kMaxAnnouncements);
    buildCanvas();
    connectHandlers();
    Load();
}

// Line2 and Line3 get only their first line here. Load takes its colour and width for the rest of
// the grid.
void Form1::buildCanvas() {
    Overlays& o = overlays_;
    canvas_.Line2.push_back(o.addLine(Layer::Grid, kGridGreyRgb, 1, true));
    canvas_.Line3.push_back(o.addLine(Layer::Grid, kGridGreyRgb, 1, true));
    for (auto& l : canvas_.Line1) l = o.addLine(Layer::Figure, kBlackRgb, 4, true);
    // The x values last only until InitScreen parks the lines. The y values, 480 and 552, are not
    // touched there.
    const double designX[5] = {592, 608, 624, 640, 656};
    for (std::size_t i = 0; i < 5; ++i) {
        canvas_.Line4[i] = o.addLine(Layer::Figure, kRedRgb, 4, true);
        o.setStart(canvas_.Line4[i], designX[i], 480);
        o.setEnd(canvas_.Line4[i], designX[i], 552);
    }
    for (int i = 0; i < 4; ++i)
        canvas_.Label2[std::size_t(i)] = o.addText("Label2", i, kLetters[i], kLetterFont);
    canvas_.Label7 = o.addText("Label7", -1, "", kNameLabelFont);
    o.placeText(canvas_.Label7, 8, 8);
    o.setTextVisible(canvas_.Label7, false);
}

// The lambdas hold references into pointer_, which lives as long as the form, and the form cannot
// be copied. Loop indices are captured by value, so each control keeps its own number.
void Form1::connectHandlers() {
    Controls& c = controls_;
    tools::MemoPen& memo = pointer_.memoPen();
    tools::LineTool& lines = pointer_.lineTool();
    c.onChange(c.Command1, [this] {
        // The reset comes first because valuesText reads the captions that CalcAngles rewrites
        // during it.
        InitScreen();
        announce(state_.angleShown ? "初期画面。" + valuesText() : std::string("初期画面。"));
    });
    c.onChange(c.Command2, [this] { platform_.endProgram(); });
    c.onChange(c.Command3, [&memo] { memo.Command3Click(); });
    c.onChange(c.Command4, [this] { grid_.Command4Click(); });
    c.onChange(c.Command5, [&lines] { lines.Command5Click(); });
    c.onChange(c.Command6, [this] { print_.Command6Click(); });
    for (int i = 0; i < 8; ++i)
        c.onChange(c.Option1[std::size_t(i)], [&memo, i] { memo.Option1Click(i); });
    for (int i = 0; i < 4; ++i) {
        c.onChange(c.Option2[std::size_t(i)], [&lines, i] { lines.Option2Click(i); });
        c.onChange(c.Option3[std::size_t(i)], [this, i] { panel_.Option3Click(i); });
    }
    for (int i = 0; i < 5; ++i)
        c.onChange(c.Check1[std::size_t(i)], [&lines, i] { lines.Check1Click(i); });
    c.onChange(c.Check2, [this] { panel_.Check2Click(); });
}

void Form1::Load() {
    gamen_.setDrawWidth(3);
    Overlays& o = overlays_;
    const LineId h0 = canvas_.Line2[0], v0 = canvas_.Line3[0];
    o.setStart(h0, 0, 0);
    o.setEnd(h0, 800, 0);
    o.setVisible(h0, false);
    // With the first line at 0 this makes 26 horizontal lines, the last at y 625. An index is the
    // position divided by 25, so Line2[4] lies at y 100.
    for (int i = 1; i <= 25; ++i) {
        const LineId l = o.addLine(Layer::Grid, o.line(h0).rgb, o.line(h0).width, false);
        o.setStart(l, 0, 25 * i);
        o.setEnd(l, 800, 25 * i);
        canvas_.Line2.push_back(l);
    }
    o.setStart(v0, 0, 0);
    o.setEnd(v0, 0, 625);
    o.setVisible(v0, false);
    for (int i = 1; i <= 32; ++i) {
        const LineId l = o.addLine(Layer::Grid, o.line(v0).rgb, o.line(v0).width, false);
        o.setStart(l, 25 * i, 0);
        o.setEnd(l, 25 * i, 625);
        canvas_.Line3.push_back(l);
    }

    Controls& c = controls_;
    // Hidden to agree with angleShown, which is set to 0 below.
    for (std::size_t i = 0; i < 4; ++i) {
        c.setVisible(c.Label3[i], false);
        c.setVisible(c.Label5[i], false);
        c.setVisible(c.Label6[i], false);
        c.setVisible(c.Option3[i], false);
    }
    state_.angleShown = 0;
    state_.memoColor = paint::kRed;
    c.select(c.Option1[0]);  // runs the thin red pen's handler
    c.select(c.Option2[3]);  // runs black's handler
    InitScreen();
}

// Brings the window back to its start figure. The current tool is ended before the mode fields are
// zeroed, and the bitmap is cleared before the new angle marks go onto it.
void Form1::InitScreen() {
    WindowState& s = state_;
    Controls& c = controls_;
    gamen_.setDrawWidth(3);
    clearCanvas();
    overlays_.setShapeVisible(false);
    c.setBold(c.Command4, false);
    // The current tool goes off: a stroke, a stretch or a drag in progress
    // ends as a release would end it (a stretched line's box is cleared
    // right after).
    pointer_.useNone();
    for (auto id : c.Option1) c.setEnabled(id, false);
    for (auto id : c.Option2) c.setEnabled(id, false);
    for (auto id : c.Check1) c.setChecked(id, false);  // each ticked box runs its handler
    c.setBold(c.Command3, false);
    c.setBold(c.Command5, false);
    // Zeroed after the box handlers have run, so nothing they may leave in these fields outlasts
    // the reset.
    s.memoMode = 0;
    s.lineMode = 0;
    s.lineSlot = 0;
    s.dragTarget = 0;
    commands::setGridShown(*this, false);
    // D lies inside triangle ABC, which gives the figure its notch. The angles at A, B and C are
    // about 41, 35 and 56 degrees, and the angle on D's open side is their sum, 132.
    s.A = {600, 150};
    s.B = {100, 500};
    s.C = {650, 500};
    s.D = {550, 350.0f};
    CalcAngles();
    PaintAngleMarks();
    PlaceSidesAndLetters();
    for (LineId l : canvas_.Line4) {
        overlays_.setX1(l, tools::LineTool::kParkedX);
        overlays_.setX2(l, tools::LineTool::kParkedX);
    }
}

void Form1::PlaceSidesAndLetters() {
    const WindowState& s = state_;
    Overlays& o = overlays_;
    const CanvasIds& c = canvas_;
    // Overlay coordinates are single precision, as the controls hold them.
    auto f = [](double v) { return double(float(v)); };
    const double Dy = s.D.y;
    // Each side starts where the one before it ended and the last returns to A, so the outline
    // closes. Moving one vertex changes two sides, which is why all four are set together.
    o.setStart(c.Line1[0], f(s.A.x), f(s.A.y));
    o.setEnd(c.Line1[0], f(s.B.x), f(s.B.y));
    o.setStart(c.Line1[1], f(s.B.x), f(s.B.y));
    o.setEnd(c.Line1[1], f(s.C.x), f(s.C.y));
    o.setStart(c.Line1[2], f(s.C.x), f(s.C.y));
    o.setEnd(c.Line1[2], f(s.D.x), Dy);
    o.setStart(c.Line1[3], f(s.D.x), Dy);
    o.setEnd(c.Line1[3], f(s.A.x), f(s.A.y));
    // The letters sit at fixed offsets from their vertices. With A at (600, 150) its letter is
    // placed at (590, 95).
    o.placeText(c.Label2[0], f(s.A.x - 10), f(s.A.y - 55));
    o.placeText(c.Label2[1], f(s.B.x - 40), f(s.B.y + 20));
    o.placeText(c.Label2[2], f(s.C.x + 15), f(s.C.y + 23));
    o.placeText(c.Label2[3], f(s.D.x - 50), f(Dy - 20));
}

void Form1::CalcAngles() {
    geometry::CalcAngles(state_);
    for (std::size_t i = 0; i < 4; ++i)
        controls_.setCaption(controls_.Label5[i], state_.angleCaptions[i].c_str());
}

void Form1::PaintAngleMarks() {
    paint::PaintAngleMarks(gamen_, state_);
}

void Form1::clearCanvas() {
    gamen_.clear();
}

// Uses the same captions that CalcAngles copies to Label5, so the spoken values match the
// displayed ones.
std::string Form1::valuesText() const {
    static const char* const kNames[4] = {"∠A", "∠B", "∠C", "∠D"};
    std::string t;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i) t += "、";
        t += kNames[i];
        t += state_.angleCaptions[i].c_str();  // " 41": the blank is the caption's
        t += "度";
    }
    return t;
}

std::string Form1::figureDescription() const {
    std::string t = state_.angleShown ? valuesText() + "。" : std::string("くさび形ABCDの図。");
    // Only 4 means D; 1 is read as A.
    t += input_.chosenVertex() == 4 ? "頂点Dを選んでいます。" : "頂点Aを選んでいます。";
    t += "AキーとDキーで頂点を選び、矢印キーで動かします（Shiftキーと一緒に押すと10ずつ）。";
    return t;
}

void Form1::announce(const std::string& text) {
    // Kept short when no shell looks (a test, the fuzzer): only the latest
    // are worth saying.
    if (announcements_.size() >= kMaxAnnouncements) announcements_.erase(announcements_.begin());
    announcements_.push_back(text);
}

void Form1::announceValues() {
    if (state_.angleShown) announce(valuesText());
}

const std::vector<std::string>& Form1::takeAnnouncements() {
    // Clearing before the swap hands an empty list, with its storage kept, to the next messages.
    // Those go to the other list, so announcing does not disturb what the caller is reading.
    announced_.clear();
    std::swap(announcements_, announced_);
    return announced_;
}

void Form1::vertexChosen(int vertex) {
    announce(vertex == 4 ? "頂点D" : "頂点A");
}

// Any call with memoMode at 0 gives the straight-line message, so this must be called only while a
// tool is on. Input does so when the current tool is not the vertex drag.
void Form1::toolBlocksKeys() {
    announce(state_.memoMode
                 ? "メモを使っている間は、頂点は動きません。メモのボタンで終えてください。"
                 : "直線を引いている間は、頂点は動きません。直線のボタンで終えてください。");
}

void Form1::setNameCaption(const std::string& caption) {
    overlays_.setTextCaption(canvas_.Label7, caption);
    overlays_.setTextVisible(canvas_.Label7, !caption.empty());
}

}  // namespace window
