#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "desktop/Canvas.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/Layout.h"
#include "window/Form1.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;

// What the core announces, for a screen reader to say once: an object in
// the status bar's role whose name changes, with no room on the layout.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);
    void say(const QString& text);
    int said() const { return said_; }

private:
    int said_ = 0;
};

// Every widget of the window, by its layout name; arrays are indexed from 0.
struct Controls {
    Label* Label1 = nullptr;
    QPushButton* Command1 = nullptr;         // 初期画面
    QPushButton* Command2 = nullptr;         // 終了
    QPushButton* Command3 = nullptr;         // メモ
    QPushButton* Command4 = nullptr;         // 方眼
    QPushButton* Command5 = nullptr;         // 直線
    QPushButton* Command6 = nullptr;         // 印刷
    std::array<QRadioButton*, 8> Option1{};  // pens: 0..3 thin, 4..7 thick
    std::array<QRadioButton*, 4> Option2{};  // line colours
    std::array<QRadioButton*, 4> Option3{};  // worked examples
    std::array<QCheckBox*, 5> Check1{};      // straight-line slots
    QCheckBox* Check2 = nullptr;             // angle
    QCheckBox* Check3 = nullptr;             // nonClear
    std::array<Label*, 2> Label4{};
    std::array<Label*, 4> Label3{}, Label5{}, Label6{};

    // The canvas and its overlays.
    Canvas* gamen = nullptr;
    ShapeControl* Shape1 = nullptr;
    Label* Label7 = nullptr;
    std::array<Label*, 4> Label2{};
    std::array<LineControl*, 4> Line1{};
    std::array<LineControl*, 5> Line4{};
    std::vector<LineControl*> Line2, Line3;  // grid

    // The sixteen option buttons: pens, line colours, examples.
    std::vector<QAbstractButton*> options() const;
};

// The desktop window: Qt widgets built from the core's layout table and
// kept in step with its records, the canvas showing its bitmap and
// overlays, and the learner's input passed to it. All behaviour is the
// core's.
class DesktopWindow : public QWidget {
    Q_OBJECT
public:
    explicit DesktopWindow(QWidget* parent = nullptr);
    ~DesktopWindow() override;

    window::Form1& core() { return core_; }
    WindowState& state() { return core_.state(); }
    Controls& controls() { return c_; }
    DesktopPlatform& platform() { return platform_; }
    Announcer* announcer() { return announcer_; }
    commands::PrintCommand& printCommand() { return core_.printCommand(); }

    // The core's shared routines, shown at once (for the shell's tests).
    void InitScreen() {
        run([this] { core_.InitScreen(); });
    }
    void PlaceSidesAndLetters() {
        run([this] { core_.PlaceSidesAndLetters(); });
    }
    void CalcAngles() {
        run([this] { core_.CalcAngles(); });
    }
    void PaintAngleMarks() {
        run([this] { core_.PaintAngleMarks(); });
    }
    void clearCanvas() {
        run([this] { core_.clearCanvas(); });
    }

    // Shows what the core changed since the last call: controls, texts on
    // the canvas, and the canvas areas to repaint.
    void mirror();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    template <typename F>
    void run(F&& f) {
        f();
        mirror();
    }
    void buildControls();
    void describeControls();
    void setFocusOrder();
    void buildCanvas();
    void connectInput();
    void showControl(window::ControlId id);
    void showText(window::TextId id);
    void describeCanvas();

    DesktopPlatform platform_;
    window::Form1 core_;
    Controls c_;
    std::vector<QWidget*> widgets_;  // by control id
    std::vector<Label*> texts_;      // by text id
    bool mirroring_ = false;
    Announcer* announcer_ = nullptr;
    int chosen_ = 0;  // the vertex the description last named
};
