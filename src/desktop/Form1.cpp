/*
 * Builds the main window from a layout table, wires its controls to the tool objects, and holds
 * the shared routines that reset and redraw the four-cornered figure. Construction runs in a fixed
 * order: controls, canvas, handlers, then Load, which relies on the handlers being connected. The
 * vertices and modes live in state_, which the tools reach through the form. A change to the
 * vertices reaches the screen through CalcAngles, PaintAngleMarks and PlaceSidesAndLetters, which
 * all read state_. Angle marks go into the canvas bitmap, while sides, letters and grid are
 * separate overlay objects, so clearing the bitmap leaves those in place.
 */
#include "app/Form1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/Fonts.h"
#include "app/ValueEvents.h"
#include "commands/AnglePanel.h"
#include "commands/GridCommand.h"
#include "commands/PrintCommand.h"
#include "paint/PaintAngleMarks.h"
#include "pointer/LineTool.h"
#include "pointer/MemoPen.h"
#include "pointer/PointerRouter.h"

namespace {

// Unpacks 0xRRGGBB: 0x102030 gives red 16, green 32, blue 48. A negative value means "not set" to
// paintColours, which filters it out before calling here.
QColor rgb(int v) {
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// A negative textRgb leaves the palette's text colour alone, and a negative backRgb falls back to
// the panel green. The constructor passes -1 for the text, so the window itself only gets its
// background.
void paintColours(QWidget* w, int textRgb, int backRgb) {
    QPalette pal = w->palette();
    if (textRgb >= 0) pal.setColor(QPalette::WindowText, rgb(textRgb));
    pal.setColor(QPalette::Window, rgb(backRgb >= 0 ? backRgb : kPanelGreen));
    w->setPalette(pal);
    w->setBackgroundRole(QPalette::Window);  // buttons would fill with the button colour
    w->setAutoFillBackground(true);
}

// Qt makes an exclusive group a single Tab stop, the button focused last.
// This group spans the line colours, the pens and the examples, which are
// enabled and shown at different times; so each button stays a Tab stop.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // The base handler must run first: it is the one that takes the Tab stop away from the other
    // buttons of the group, and the loop then gives it back. In the opposite order the narrowing
    // would win. A button outside any group has no group to repair.
    void focusInEvent(QFocusEvent* e) override {
        QRadioButton::focusInEvent(e);
        if (QButtonGroup* g = group())
            for (QAbstractButton* b : g->buttons()) b->setFocusPolicy(Qt::StrongFocus);
    }
};

// A plain 0xRRGGBB int for paintColours, unlike the grey below, which is a QRgb with its alpha
// byte set.
constexpr int kWhiteRgb = 0xFFFFFF;
constexpr QRgb kGridGrey = qRgb(192, 192, 192);

}  // namespace

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    if (f.bold() == bold) return;
    f.setBold(bold);
    w->setFont(f);
}

// The tools are created while every pointer in c_ is still null, so their constructors may keep
// the reference to the form but must not use its controls. Handlers are connected before Load
// because Load checks buttons in order to run them.
Form1::Form1(QWidget* parent)
    : QWidget(parent),
      memo_(new MemoPen(*this)),
      lines_(new LineTool(*this)),
      pointer_(new PointerRouter(*this)),
      panel_(new AnglePanel(*this)),
      grid_(new GridCommand(*this)),
      print_(new PrintCommand(*this)) {
    setFixedSize(kClientWidth, kClientHeight);
    paintColours(this, -1, kPanelGreen);
    buildControls();
    buildCanvas();
    connectHandlers();
    Load();
}

// A print under way may take a moment to give up on a print service that
// does not answer: the window goes first.
Form1::~Form1() {
    // Members are destroyed after this body, print_ first because it is declared last, and its
    // destructor can block for up to 1500 ms. Without the hide, a dead window would stay on screen
    // for that time.
    hide();
}

// Creates one widget for each table entry, files it under its object name, then fills c_ by
// looking the names up. Describing the controls and setting the focus order dereference those
// pointers, so they come last.
void Form1::buildControls() {
    QHash<QString, QWidget*> byKey;
    c_.optionGroup = new QButtonGroup(this);
    c_.optionGroup->setExclusive(true);
    for (const ControlSpec& s : form1Layout()) {
        const QString caption = QString::fromUtf8(s.caption);
        QWidget* w = nullptr;
        switch (s.kind) {
            case ControlKind::Label: {
                // A right-aligned label grows leftwards but not past x = 816. With its right edge
                // at 900, a 50-pixel text starts at 850, while a 100-pixel text starts at 816 and
                // gets only 84 pixels.
                auto* l = new Label(this, s.fit, s.fit == Label::Fit::KeepRight ? 816 : 0);
                l->setGeometry(s.x, s.y, s.w, s.h);
                w = l;
                break;
            }
            case ControlKind::Button:
                w = new QPushButton(caption, this);
                break;
            case ControlKind::Option: {
                auto* o = new OptionButton(caption, this);
                c_.optionGroup->addButton(o);
                w = o;
                break;
            }
            case ControlKind::Check:
                w = new QCheckBox(caption, this);
                break;
        }
        w->setStyle(layoutStyle());
        if (s.font.family)
            w->setFont(layoutFont(s.font.family, s.font.points, s.font.bold, s.font.stretch));
        if (s.kind != ControlKind::Button) paintColours(w, s.textRgb, s.backRgb);
        w->setGeometry(s.x, s.y, s.w, s.h);
        // The caption waits until font and geometry are set: the label measures its text with the
        // current font, and a right-aligned one takes its right edge from x plus width at its
        // first change of text.
        if (auto* l = qobject_cast<Label*>(w)) l->setCaption(caption);
        // Array members get their index in the key, such as "Option1(3)", and single controls,
        // with a negative index, the bare name. The lookups below build the same keys.
        w->setObjectName(controlKey(s.name, s.index));
        // A label is named by its text, so a value read out is the value
        // shown; the other controls by their caption.
        if (s.kind != ControlKind::Label) w->setAccessibleName(caption);
        byKey.insert(w->objectName(), w);
    }
    // A name missing from the table gives null here, and a control of another kind gives null in
    // the qobject_cast, so a mismatch between table and lookups shows up as a null pointer in c_.
    auto get = [&](const char* name, int index = -1) {
        return byKey.value(controlKey(name, index));
    };
    c_.Label1 = qobject_cast<Label*>(get("Label1"));
    c_.Command1 = qobject_cast<QPushButton*>(get("Command1"));
    c_.Command2 = qobject_cast<QPushButton*>(get("Command2"));
    c_.Command3 = qobject_cast<QPushButton*>(get("Command3"));
    c_.Command4 = qobject_cast<QPushButton*>(get("Command4"));
    c_.Command5 = qobject_cast<QPushButton*>(get("Command5"));
    c_.Command6 = qobject_cast<QPushButton*>(get("Command6"));
    c_.Check2 = qobject_cast<QCheckBox*>(get("Check2"));
    c_.Check3 = qobject_cast<QCheckBox*>(get("Check3"));
    for (int i = 0; i < 8; ++i) c_.Option1[i] = qobject_cast<QRadioButton*>(get("Option1", i));
    for (int i = 0; i < 4; ++i) {
        c_.Option2[i] = qobject_cast<QRadioButton*>(get("Option2", i));
        c_.Option3[i] = qobject_cast<QRadioButton*>(get("Option3", i));
        c_.Label3[i] = qobject_cast<Label*>(get("Label3", i));
        c_.Label5[i] = qobject_cast<Label*>(get("Label5", i));
        c_.Label6[i] = qobject_cast<Label*>(get("Label6", i));
    }
    for (int i = 0; i < 5; ++i) c_.Check1[i] = qobject_cast<QCheckBox*>(get("Check1", i));
    for (int i = 0; i < 2; ++i) c_.Label4[i] = qobject_cast<Label*>(get("Label4", i));
    // No handler is connected yet, so this check runs none.
    c_.Option3[0]->setChecked(true);  // as laid out; start-up moves the selection
    describeControls();
    setFocusOrder();
}

// The three rows of colour buttons share their captions: the description
// tells them apart.
void Form1::describeControls() {
    for (int i = 0; i < 4; ++i) {
        c_.Option2[i]->setAccessibleDescription(QStringLiteral("直線の色"));
        c_.Option1[i]->setAccessibleDescription(QStringLiteral("細字"));
        c_.Option1[i + 4]->setAccessibleDescription(QStringLiteral("太字"));
    }
    for (int i = 0; i < 5; ++i)
        c_.Check1[i]->setAccessibleDescription(QStringLiteral("%1本目の直線").arg(i + 1));
}

// Reading order: the top row left to right, each pair of rows of small
// buttons upper row first, then the right-hand column top to bottom.
void Form1::setFocusOrder() {
    std::vector<QWidget*> order = {c_.Command5};
    order.insert(order.end(), c_.Option2.begin(), c_.Option2.end());
    order.insert(order.end(), c_.Check1.begin(), c_.Check1.end());
    order.push_back(c_.Command3);
    // Indexes 4 to 7, the thick pens, come before 0 to 3 because theirs is the upper row.
    order.insert(order.end(), c_.Option1.begin() + 4, c_.Option1.end());
    order.insert(order.end(), c_.Option1.begin(), c_.Option1.begin() + 4);
    order.insert(order.end(), {c_.Command1, c_.Command4, c_.Check2});
    order.insert(order.end(), c_.Option3.begin(), c_.Option3.end());
    order.insert(order.end(), {c_.Check3, c_.Command6, c_.Command2});
    for (QWidget* w : order) w->setFocusPolicy(Qt::StrongFocus);
    // Each call places one widget right after its predecessor, so the pairs must be linked from
    // front to back for the chain to hold.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Must run before connectHandlers, which hangs the pointer callbacks on the surface made here, and
// before Load, which copies the first grid line of each direction.
void Form1::buildCanvas() {
    c_.gamen = new Canvas(this);
    c_.gamen->setObjectName("gamen");
    c_.gamen->setAccessibleName(QStringLiteral("作図面"));
    c_.gamen->setAccessibleDescription(
        QStringLiteral("くさび形ABCDの図。頂点AとDをドラッグすると、角の大きさが変わります"));
    c_.gamen->move(8, 48);
    Surface* s = c_.gamen->surface();
    c_.Shape1 = s->shape();

    using Layer = LineControl::Layer;
    c_.Line2.push_back(s->createLine(Layer::Grid, QColor(kGridGrey), 1, true));
    c_.Line3.push_back(s->createLine(Layer::Grid, QColor(kGridGrey), 1, true));
    for (int i = 0; i < 4; ++i) c_.Line1[i] = s->createLine(Layer::Figure, Qt::black, 4, true);
    // Five short upright lines, 16 pixels apart. InitScreen later overrides only their x values.
    const double designX[5] = {592, 608, 624, 640, 656};
    for (int i = 0; i < 5; ++i) {
        c_.Line4[i] = s->createLine(Layer::Figure, QColor(255, 0, 0), 4, true);
        c_.Line4[i]->setStart(designX[i], 480);
        c_.Line4[i]->setEnd(designX[i], 552);
    }

    const char* letters[4] = {"Ａ", "Ｂ", "Ｃ", "D"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new Label(s, Label::Fit::KeepLeft);
        l->setFont(layoutFont(kMincho, 21.75, true));
        paintColours(l, 0x000000, kWhiteRgb);
        l->setCaption(QString::fromUtf8(letters[i]));
        l->setObjectName(controlKey("Label2", i));
        c_.Label2[i] = l;
    }
    // Stays empty until the print command writes the learner's name into it.
    c_.Label7 = new Label(s, Label::Fit::KeepLeft);
    c_.Label7->setObjectName("Label7");
    // The canvas takes the pointer under its labels too: a label would
    // swallow the moves made with no button held.
    for (Label* l : c_.Label2) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    c_.Label7->setAttribute(Qt::WA_TransparentForMouseEvents);
    c_.Label7->setFont(layoutFont(kGothic, 12, false));
    paintColours(c_.Label7, 0x000000, kWhiteRgb);
    c_.Label7->placeAt(8, 8);
    c_.Label7->setCaption(QString());
    c_.Label7->setHiddenWhileEmpty();
}

// The index is captured by value, so each control of an array keeps its own number when the shared
// handler runs.
void Form1::connectHandlers() {
    onClicked(c_.Command1, [this] { InitScreen(); });
    onClicked(c_.Command2, [] { QApplication::quit(); });
    onClicked(c_.Command3, [this] { memo_->Command3Click(); });
    onClicked(c_.Command4, [this] { grid_->Command4Click(); });
    onClicked(c_.Command5, [this] { lines_->Command5Click(); });
    onClicked(c_.Command6, [this] { print_->Command6Click(); });
    for (int i = 0; i < 8; ++i) onSelected(c_.Option1[i], [this, i] { memo_->Option1Click(i); });
    for (int i = 0; i < 4; ++i) {
        onSelected(c_.Option2[i], [this, i] { lines_->Option2Click(i); });
        onSelected(c_.Option3[i], [this, i] { panel_->Option3Click(i); });
    }
    for (int i = 0; i < 5; ++i) onTickChanged(c_.Check1[i], [this, i] { lines_->Check1Click(i); });
    onTickChanged(c_.Check2, [this] { panel_->Check2Click(); });

    Surface* s = c_.gamen->surface();
    s->onMouseDown = [this](int b, float x, float y) { pointer_->MouseDown(b, x, y); };
    s->onMouseMove = [this](int b, float x, float y) { pointer_->MouseMove(b, x, y); };
    s->onMouseUp = [this](int b, float x, float y) { pointer_->MouseUp(b, x, y); };
}

// Meant to run once: a second call would append another set of grid lines to Line2 and Line3.
void Form1::Load() {
    setWindowTitle(QStringLiteral("多角形と角 (by Zelkaro)"));
    paint::Bitmap& b = c_.gamen->bitmap();
    b.setDrawWidth(3);

    Surface* s = c_.gamen->surface();
    c_.Line2[0]->setStart(0, 0);
    c_.Line2[0]->setEnd(800, 0);
    c_.Line2[0]->setVisible(false);
    // Line i lies at y = 25 * i, so the last, 25, is at 625, and the vector index equals the row
    // number. Colour and width come from element 0, so changing that one changes the whole grid.
    for (int i = 1; i <= 25; ++i) {
        LineControl* l = s->createLine(LineControl::Layer::Grid, c_.Line2[0]->color(),
                                       c_.Line2[0]->width(), false);
        l->setStart(0, 25 * i);
        l->setEnd(800, 25 * i);
        c_.Line2.push_back(l);
    }
    c_.Line3[0]->setStart(0, 0);
    c_.Line3[0]->setEnd(0, 625);
    c_.Line3[0]->setVisible(false);
    // The same across the width: 32 steps of 25 reach 800.
    for (int i = 1; i <= 32; ++i) {
        LineControl* l = s->createLine(LineControl::Layer::Grid, c_.Line3[0]->color(),
                                       c_.Line3[0]->width(), false);
        l->setStart(25 * i, 0);
        l->setEnd(25 * i, 625);
        c_.Line3.push_back(l);
    }

    for (int i = 0; i < 4; ++i) {
        c_.Label3[i]->hide();
        c_.Label5[i]->hide();
        c_.Label6[i]->hide();
        c_.Option3[i]->hide();
    }
    state_.angleShown = 0;
    state_.memoColor = paint::kRed;
    // Both buttons belong to one exclusive group, so the next line unchecks this one again.
    // Checking them in turn runs a pen handler and a line colour handler, and black stays selected
    // when InitScreen disables the buttons.
    c_.Option1[0]->setChecked(true);  // runs the thin red pen's handler
    c_.Option2[3]->setChecked(true);  // runs black's handler
    InitScreen();
}

// Serves both start-up and the Command1 button, so it has to work from any state the tools may be
// in.
void Form1::InitScreen() {
    WindowState& s = state_;
    c_.gamen->bitmap().setDrawWidth(3);
    clearCanvas();
    c_.Shape1->setVisible(false);
    setBold(c_.Command4, false);
    for (auto* o : c_.Option1) o->setEnabled(false);
    for (auto* o : c_.Option2) o->setEnabled(false);
    // The tools go off: a stroke or a stretch in progress ends as a release
    // would end it (the box of a stretched line is cleared right after).
    memo_->release();
    lines_->endStretch();
    for (auto* b : c_.Check1) b->setChecked(false);  // each ticked box runs its handler
    setBold(c_.Command3, false);
    setBold(c_.Command5, false);
    // Zeroed after the boxes are unticked, so whatever their handlers leave in these fields is
    // overwritten.
    s.memoMode = 0;
    s.lineMode = 0;
    s.lineSlot = 0;
    s.dragTarget = 0;
    setGridShown(*this, false);
    // D lies inside triangle ABC: at height 350 side AB is at x of about 314 and the line from A
    // to C at about 629, with D at 550 between them. The outline is therefore concave at D. All
    // four points must be set before the calls below, which read them.
    s.A = {600, 150};
    s.B = {100, 500};
    s.C = {650, 500};
    s.D = {550, 350.0f};
    CalcAngles();
    PaintAngleMarks();
    PlaceSidesAndLetters();
    for (auto* l : c_.Line4) {
        // Both ends get the same x, so an unused line is moved aside rather than hidden.
        l->setX1(LineTool::kParkedX);
        l->setX2(LineTool::kParkedX);
    }
}

// Sides run A-B, B-C, C-D, D-A, each starting where the last one ended. Letters sit at fixed
// offsets from their vertex: with A at (600, 150) its letter goes to (590, 95).
void Form1::PlaceSidesAndLetters() {
    const WindowState& s = state_;
    // Overlay coordinates are single precision, as the controls hold them.
    auto f = [](double v) { return double(float(v)); };
    const double Dy = s.D.y;
    c_.Line1[0]->setStart(f(s.A.x), f(s.A.y));
    c_.Line1[0]->setEnd(f(s.B.x), f(s.B.y));
    c_.Line1[1]->setStart(f(s.B.x), f(s.B.y));
    c_.Line1[1]->setEnd(f(s.C.x), f(s.C.y));
    c_.Line1[2]->setStart(f(s.C.x), f(s.C.y));
    c_.Line1[2]->setEnd(f(s.D.x), Dy);
    c_.Line1[3]->setStart(f(s.D.x), Dy);
    c_.Line1[3]->setEnd(f(s.A.x), f(s.A.y));
    c_.Label2[0]->placeAt(f(s.A.x - 10), f(s.A.y - 55));
    c_.Label2[1]->placeAt(f(s.B.x - 40), f(s.B.y + 20));
    c_.Label2[2]->placeAt(f(s.C.x + 15), f(s.C.y + 23));
    c_.Label2[3]->placeAt(f(s.D.x - 50), f(Dy - 20));
}

// shownCaptions_ must always match what Label5 displays. Setting a Label5 caption elsewhere would
// leave the copy stale, and the next equal value would be skipped here.
void Form1::CalcAngles() {
    geometry::CalcAngles(state_);
    // Most drag moves leave most values as they were: no text is built then.
    for (int i = 0; i < 4; ++i) {
        if (state_.angleCaptions[i] == shownCaptions_[i]) continue;
        shownCaptions_[i] = state_.angleCaptions[i];
        c_.Label5[i]->setCaption(QString::fromLatin1(state_.angleCaptions[i].c_str()));
    }
}

// Drawing changes only the bitmap; the surface has to be told afterwards, as in clearCanvas.
// Earlier marks are not wiped here, so a caller wanting a fresh picture clears first, as
// InitScreen does.
void Form1::PaintAngleMarks() {
    paint::PaintAngleMarks(c_.gamen->bitmap(), state_);
    c_.gamen->surface()->showBitmapChanges();
}

void Form1::clearCanvas() {
    c_.gamen->bitmap().clear();
    c_.gamen->surface()->showBitmapChanges();
}
