#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "app/Canvas.h"
#include "app/Layout.h"
#include "app/WindowState.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

// Every control of the window, by its layout name; arrays are indexed from 0.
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
    QButtonGroup* optionGroup = nullptr;  // all sixteen option buttons

    // The canvas and its overlays.
    Canvas* gamen = nullptr;
    ShapeControl* Shape1 = nullptr;
    Label* Label7 = nullptr;
    std::array<Label*, 4> Label2{};
    std::array<LineControl*, 4> Line1{};
    std::array<LineControl*, 5> Line4{};
    std::vector<LineControl*> Line2, Line3;  // grid, grown at start-up
};

class MemoPen;
class LineTool;
class PointerRouter;
class AnglePanel;
class GridCommand;
class PrintCommand;

void setBold(QWidget* w, bool bold);

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    WindowState& state() { return state_; }
    Controls& controls() { return c_; }

    // The shared routines of the figure.
    void InitScreen();
    void PlaceSidesAndLetters();
    void CalcAngles();       // also shows the new captions
    void PaintAngleMarks();  // and shows what changed
    void clearCanvas();      // the bitmap back to its background

    MemoPen& memoPen() { return *memo_; }
    LineTool& lineTool() { return *lines_; }
    PrintCommand& printCommand() { return *print_; }
    PointerRouter& pointer() { return *pointer_; }

private:
    void buildControls();
    void describeControls();
    void setFocusOrder();
    void buildCanvas();
    void connectHandlers();
    void Load();

    WindowState state_;
    Controls c_;
    std::array<geometry::AngleCaption, 4> shownCaptions_{};  // what Label5 shows
    std::unique_ptr<MemoPen> memo_;
    std::unique_ptr<LineTool> lines_;
    std::unique_ptr<PointerRouter> pointer_;
    std::unique_ptr<AnglePanel> panel_;
    std::unique_ptr<GridCommand> grid_;
    std::unique_ptr<PrintCommand> print_;
};
