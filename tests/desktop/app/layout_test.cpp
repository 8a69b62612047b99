// The window's controls as the layout describes them, compared with the
// widgets the window built; and every caption whole inside its box. These
// also run at 1.5 and 2 device pixels per logical pixel (tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "desktop/DesktopWindow.h"

namespace {

// Compares a freshly built window with a table of expected controls, so the table is the place to
// edit when the layout changes. The table test finds a widget by its row's key, then checks place,
// visibility, caption, font and colours according to the row's kind and box rule. The fit test
// walks the same rows but measures instead: it asks the style or the font metrics where a caption
// lands and requires that place to lie inside the control. The items drawn on the canvas have no
// rows, apart from the canvas itself, and are checked directly through the window's controls.
enum class Kind { Label, Button, Option, Check, Surface };
// How a row's position is kept: the whole design box, or for a label that
// sizes to its text only its top-left corner, or its top and right edge.
enum class Box { Design, KeepLeft, KeepRight };

constexpr const char* kGothicFace = "ＭＳ Ｐゴシック";
// Null is the marker the table test branches on: such a row is compared with the window's own font
// instead of a named face.
constexpr const char* kUiFace = nullptr;  // the window's default user-interface font
// Negative, so it can't collide with a real colour, which lies between 0 and 0xFFFFFF.
constexpr int kStandard = -1;             // the toolkit's text or button colour
// Colours are written 0xRRGGBB and split by rgb(), so this one is red 192, green 255, blue 192.
constexpr int kGreen = 0xC0FFC0;          // panel green
constexpr int kRed = 0xFF0000;
constexpr int kGrey = 0x404040;

// How much of x, y, w and h counts depends on the box rule: KeepLeft rows ignore w and h, and
// KeepRight rows use x and w only as a sum and ignore h.
struct Row {
    const char* key;
    Kind kind;
    const char* caption;
    int x, y, w, h;
    Box box;
    const char* face;
    double points;  // 0 with the default font
    bool bold;
    // Not read for push buttons, which are compared with the standard palette whatever stands
    // here.
    int text, back;
    bool shown;  // after start-up
};

using K = Kind;
using B = Box;

// Straight from the window's description, one row per control. Label5 shows
// the initial figure's angles: start-up replaces the layout's "33".
// clang-format off
const Row kRows[] = {
    {"Label1", K::Label, "くさび形の角", 8, 8, 177, 33, B::KeepLeft, kGothicFace, 24, true, 0x00FF00, 0x008000, true},
    {"Command5", K::Button, "直線", 232, 8, 57, 33, B::Design, kGothicFace, 12, false, kStandard, kStandard, true},
    {"Option2(0)", K::Option, "赤", 296, 8, 33, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option2(1)", K::Option, "緑", 336, 8, 33, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option2(2)", K::Option, "青", 376, 8, 33, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option2(3)", K::Option, "黒", 416, 8, 33, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Check1(0)", K::Check, "1", 296, 24, 25, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Check1(1)", K::Check, "2", 328, 24, 25, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Check1(2)", K::Check, "3", 360, 24, 25, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Check1(3)", K::Check, "4", 392, 24, 25, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Check1(4)", K::Check, "5", 424, 24, 25, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Command3", K::Button, "メモ", 464, 8, 57, 33, B::Design, kGothicFace, 12, false, kStandard, kStandard, true},
    {"Label4(0)", K::Label, "太字", 528, 10, 24, 12, B::KeepLeft, kUiFace, 0, false, kStandard, kGreen, true},
    {"Label4(1)", K::Label, "細字", 528, 27, 24, 12, B::KeepLeft, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(4)", K::Option, "赤", 560, 8, 57, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(5)", K::Option, "緑", 600, 8, 57, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(6)", K::Option, "青", 640, 8, 57, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(7)", K::Option, "消しゴム", 680, 8, 81, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(0)", K::Option, "赤", 560, 24, 57, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(1)", K::Option, "緑", 600, 24, 57, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(2)", K::Option, "青", 640, 24, 57, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option1(3)", K::Option, "消しゴム", 680, 24, 81, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Command1", K::Button, "初期画面", 824, 8, 81, 33, B::Design, kGothicFace, 12, false, kStandard, kStandard, true},
    {"Command4", K::Button, "方眼", 840, 64, 65, 33, B::Design, kGothicFace, 12, false, kStandard, kStandard, true},
    {"Label3(0)", K::Label, "∠Ａ =", 824, 112, 81, 33, B::KeepLeft, kGothicFace, 24, false, kGrey, kGreen, false},
    {"Label3(1)", K::Label, "∠Ｂ =", 824, 192, 83, 33, B::KeepLeft, kGothicFace, 24, false, kGrey, kGreen, false},
    {"Label3(2)", K::Label, "∠Ｃ =", 824, 272, 82, 33, B::KeepLeft, kGothicFace, 24, false, kGrey, kGreen, false},
    {"Label3(3)", K::Label, "∠Ｄ =", 824, 360, 82, 33, B::KeepLeft, kGothicFace, 24, false, kRed, kGreen, false},
    {"Label5(0)", K::Label, " 41", 846, 144, 48, 48, B::KeepRight, kGothicFace, 36, false, kStandard, kGreen, false},
    {"Label5(1)", K::Label, " 35", 848, 224, 48, 48, B::KeepRight, kGothicFace, 36, false, kStandard, kGreen, false},
    {"Label5(2)", K::Label, " 56", 846, 304, 48, 48, B::KeepRight, kGothicFace, 36, false, kStandard, kGreen, false},
    {"Label5(3)", K::Label, " 132", 846, 392, 48, 48, B::KeepRight, kGothicFace, 36, false, kRed, kGreen, false},
    {"Label6(0)", K::Label, "°", 896, 144, 9, 17, B::Design, kGothicFace, 20.25, true, kStandard, kGreen, false},
    {"Label6(1)", K::Label, "°", 896, 224, 17, 17, B::Design, kGothicFace, 20.25, true, kStandard, kGreen, false},
    {"Label6(2)", K::Label, "°", 896, 312, 9, 17, B::Design, kGothicFace, 20.25, true, kStandard, kGreen, false},
    {"Label6(3)", K::Label, "°", 896, 392, 9, 17, B::Design, kGothicFace, 20.25, true, kRed, kGreen, false},
    {"Check2", K::Check, "angle", 832, 448, 65, 25, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Option3(0)", K::Option, "Example1", 832, 472, 73, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, false},
    {"Option3(1)", K::Option, "Example2", 832, 488, 73, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, false},
    {"Option3(2)", K::Option, "Example3", 832, 504, 73, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, false},
    {"Option3(3)", K::Option, "Example4", 832, 520, 73, 17, B::Design, kUiFace, 0, false, kStandard, kGreen, false},
    {"Check3", K::Check, "nonClear", 832, 544, 73, 25, B::Design, kUiFace, 0, false, kStandard, kGreen, true},
    {"Command6", K::Button, "印刷", 840, 584, 65, 33, B::Design, kGothicFace, 12, false, kStandard, kStandard, true},
    {"Command2", K::Button, "終了", 824, 640, 81, 33, B::Design, kGothicFace, 12, false, kStandard, kStandard, true},
    {"gamen", K::Surface, nullptr, 8, 48, 806, 630, B::Design, nullptr, 0, false, kStandard, 0xFFFFFF, true},
};
// clang-format on

// The buttons whose caption turns bold while their tool or the grid is on.
const std::set<std::string> kTurnsBold = {"Command3", "Command4", "Command5"};

// Takes a 0xRRGGBB value only. kStandard has to be sorted out by the caller first, because -1
// would pass through the masks as 255, 255, 255 and look like white.
QColor rgb(int v) {
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Colours are compared as "#rrggbb" text, which leaves alpha out and makes a failed expectation
// readable.
std::string name(const QColor& c) {
    return c.name().toStdString();
}

// A disabled pen or line colour greys its caption as the style does; the
// layout's colour is the one it shows when enabled.
QColor colour(QWidget* w, QPalette::ColorRole role) {
    return w->palette().color(QPalette::Active, role);
}
// Asks the application for its palette for this kind of widget, not the widget for its own, so a
// colour set on the widget itself shows up as a difference.
QColor standardColour(QWidget* w, QPalette::ColorRole role) {
    return QApplication::palette(w).color(QPalette::Active, role);
}

// Text form for failure messages: a box at 8,8 that is 177 wide and 33 high becomes "8,8 177x33".
std::string str(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}
std::string str(const QPoint& p) {
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString();
}

// Push buttons, option buttons and check boxes share the QAbstractButton base, so one cast serves
// all three. A widget that is neither label nor button yields an empty string.
QString captionOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

// googletest creates a new fixture object for each test, so each starts with its own window and no
// font or state change carries over.
class LayoutTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<DesktopWindow>(); }
    // Looks the control up by object name, which must equal the row's key. A missing control is
    // recorded as a failure but doesn't stop the test, so callers have to skip the row when they
    // get null.
    QWidget* widget(const Row& r) {
        QWidget* w = form->findChild<QWidget*>(QString::fromUtf8(r.key));
        EXPECT_NE(w, nullptr) << r.key;
        return w;
    }
    std::unique_ptr<DesktopWindow> form;
};

TEST_F(LayoutTest, EveryControlIsWhereTheLayoutPutsItAndLooksAsItSays) {
    // The row loop can only notice controls that are missing from the window. This count catches
    // the reverse, a button in the window that has no row: 6 push buttons, 16 options and 7 check
    // boxes make 29.
    EXPECT_EQ(form->findChildren<QAbstractButton*>().size(),
              std::count_if(std::begin(kRows), std::end(kRows), [](const Row& r) {
                  return r.kind == K::Button || r.kind == K::Option || r.kind == K::Check;
              }));
    const QFont uiFont = form->font();
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.key);
        QWidget* w = widget(r);
        if (!w) continue;

        switch (r.box) {
            case B::Design:
                EXPECT_EQ(str(w->geometry()), str(QRect(r.x, r.y, r.w, r.h)));
                break;
            case B::KeepLeft:
                EXPECT_EQ(str(w->geometry().topLeft()), str(QPoint(r.x, r.y)));
                break;
            case B::KeepRight:
                // Both sides are one past the right edge. For Label5(0) that is 846 + 48 = 894,
                // wherever the left edge ends up for the current text.
                EXPECT_EQ(w->x() + w->width(), r.x + r.w);
                EXPECT_EQ(w->y(), r.y);
                break;
        }
        // isHidden() reports the control's own hide state, so the check doesn't depend on the
        // window being on screen; isVisible() would also need visible parents.
        EXPECT_EQ(w->isHidden(), !r.shown);
        if (r.kind == K::Surface) {
            // The canvas has no caption or font to compare. Its background is read from a bitmap
            // pixel near the corner, and the rest of the row is skipped.
            EXPECT_EQ(form->controls().gamen->bitmap().pixel(1, 1), rgb(r.back).rgb());
            continue;
        }
        EXPECT_EQ(captionOf(w), QString::fromUtf8(r.caption));

        const QFont f = w->font();
        if (r.face) {
            // family() returns the face that was asked for, not the one the system substitutes, so
            // this holds on a machine without that font.
            EXPECT_EQ(f.family(), QString::fromUtf8(r.face));
            EXPECT_EQ(f.pointSizeF(), r.points);
        } else {
            EXPECT_EQ(f.family(), uiFont.family());
            EXPECT_EQ(f.pointSizeF(), uiFont.pointSizeF());
        }
        EXPECT_EQ(f.bold(), r.bold);

        if (r.kind == K::Button) {
            for (auto role : {QPalette::ButtonText, QPalette::Button})
                EXPECT_EQ(name(colour(w, role)), name(standardColour(w, role))) << role;
            // The style paints the button's face, so no palette background may be filled behind
            // it.
            EXPECT_FALSE(w->autoFillBackground());
        } else {
            const QColor text =
                r.text == kStandard ? standardColour(w, QPalette::WindowText) : rgb(r.text);
            EXPECT_EQ(name(colour(w, QPalette::WindowText)), name(text));
            // The next colour check reads the Window role, which proves something only if that is
            // the role the widget paints its background with, and only if the background is filled
            // at all.
            EXPECT_EQ(w->backgroundRole(), QPalette::Window);
            EXPECT_EQ(name(colour(w, QPalette::Window)), name(rgb(r.back)));
            EXPECT_TRUE(w->autoFillBackground());
        }
        if (r.kind == K::Check) {
            EXPECT_FALSE(qobject_cast<QCheckBox*>(w)->isChecked());
        }
    }
    // The controls that name no face get a readable Japanese one.
    EXPECT_TRUE(QFontInfo(uiFont).family().startsWith("IPA"))
        << QFontInfo(uiFont).family().toStdString();
    EXPECT_GE(uiFont.pointSizeF(), 9);
    EXPECT_FALSE(uiFont.bold());
}

// Where the style draws a control's caption (`text`) and the part of the
// control it may draw in (`room`), in the control's own pixels.
struct CaptionPlace {
    QRect room, text;
};

// Measures with the font the widget has at the moment of the call, so a change of weight must be
// made before calling. Buttons are measured by the style; labels are worked out by hand from the
// font metrics.
CaptionPlace placeOf(QWidget* w, const Row& r) {
    const QFontMetrics fm = w->fontMetrics();
    const QString caption = captionOf(w);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton opt;
        // initFrom() copies the widget's state, rectangle and font metrics but not its caption,
        // hence the separate assignment.
        opt.initFrom(b);
        opt.text = caption;
        // The check box is the default; options and push buttons override it. The alignment must
        // go with the element: left beside an indicator, centred on a push button.
        QStyle::SubElement room = QStyle::SE_CheckBoxContents;
        int align = Qt::AlignLeft | Qt::AlignVCenter;
        if (r.kind == K::Option) room = QStyle::SE_RadioButtonContents;
        if (r.kind == K::Button) {
            room = QStyle::SE_PushButtonContents;
            align = Qt::AlignCenter;
        }
        CaptionPlace p;
        p.room = b->style()->subElementRect(room, &opt, b);
        // The result is the size the text needs, aligned in the room but not clipped to it, so a
        // caption that is too long gives a rectangle that sticks out.
        p.text = b->style()->itemTextRect(fm, p.room, align, true, caption);
        return p;
    }
    // A label: its text from the edge it is aligned to; a right-aligned
    // value's leading blank may fall outside, it shows nothing. A label
    // that sizes to its text holds its whole line; the degree signs are
    // fixed boxes shorter than their line, so they hold the glyph itself.
    auto* l = qobject_cast<QLabel*>(w);
    CaptionPlace p{l->contentsRect(), {}};
    const bool right = l->alignment() & Qt::AlignRight;
    // " 41" is measured as "41".
    const QString shown = right ? caption.trimmed() : caption;
    const int advance = fm.horizontalAdvance(shown);
    // QRect::right() is the last pixel inside, hence the + 1. In a room 48 wide starting at 0, a
    // text 36 wide starts at 47 + 1 - 36 = 12 and ends on pixel 47.
    const int left = right ? p.room.right() + 1 - advance : p.room.left();
    if (r.box != B::Design) {
        p.text = QRect(left, p.room.top(), advance, fm.height());
    } else {
        QRect ink;
        // Glyph rectangles are relative to the baseline, so their top is usually negative. With an
        // ascent of 27 and an ink top of -24, the glyph starts 3 pixels below the top of the room.
        for (QChar ch : shown) ink |= fm.boundingRect(ch);
        p.text = QRect(left, p.room.top() + fm.ascent() + ink.top(), advance, ink.height());
    }
    return p;
}

void expectWhole(QWidget* w, const Row& r) {
    const CaptionPlace p = placeOf(w, r);
    // Both checks are needed: a caption could fit a room that itself reaches beyond the widget,
    // and would still be cut at the widget's edge.
    EXPECT_TRUE(w->rect().contains(p.room)) << "room " << str(p.room);
    EXPECT_TRUE(p.room.contains(p.text))
        << "caption needs " << str(p.text) << ", has " << str(p.room) << " in a box of "
        << w->width() << "x" << w->height() << " at scale " << w->devicePixelRatioF();
}

// Indicator, spacing and text as the style lays them out: nothing may be
// cut, in normal and, for the tool buttons, in bold weight.
void setBold(QWidget* w, bool bold) {
    // Works on a copy of the widget's font and sets it back, so face and size stay and only the
    // weight differs between two measurements.
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

TEST_F(LayoutTest, EveryCaptionFitsItsBox) {
    for (const Row& r : kRows) {
        // The canvas row is the one without a caption.
        if (!r.caption) continue;
        SCOPED_TRACE(r.key);
        QWidget* w = widget(r);
        if (!w) continue;
        expectWhole(w, r);
        // The box keeps its size while the caption grows bolder, so these buttons are measured in
        // both weights, then put back to normal.
        if (kTurnsBold.count(r.key)) {
            setBold(w, true);
            expectWhole(w, r);
            setBold(w, false);
        }
    }
}

// The overlays on the canvas, as the layout describes them.
TEST_F(LayoutTest, CanvasChildrenLookAsTheLayoutSays) {
    Controls& c = form->controls();
    const ShapeControl* s = c.Shape1;
    EXPECT_EQ(QRectF(s->left(), s->top(), s->width(), s->height()), QRectF(504, 424, 33, 17));
    EXPECT_EQ(s->color(), QColor(192, 192, 192));

    // The first three letters are full-width characters and the last is a plain ASCII D. The
    // captions are compared character by character, so the two forms are not interchangeable.
    const char* letters[] = {"Ａ", "Ｂ", "Ｃ", "D"};
    std::vector<std::pair<Label*, QString>> labels = {{c.Label7, QString()}};
    for (int i = 0; i < 4; ++i) labels.emplace_back(c.Label2[i], QString::fromUtf8(letters[i]));
    for (auto [l, caption] : labels) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_EQ(l->text(), caption);
        // Splits the expectations: the four letters are bold Mincho at 21.75 points, while Label7
        // is regular Gothic at 12 and starts with an empty caption.
        const bool letter = l != c.Label7;
        EXPECT_EQ(l->font().family(), QString::fromUtf8(letter ? "ＭＳ Ｐ明朝" : kGothicFace));
        EXPECT_EQ(l->font().pointSizeF(), letter ? 21.75 : 12);
        EXPECT_EQ(l->font().bold(), letter);
        EXPECT_EQ(name(l->palette().color(QPalette::WindowText)), "#000000");
        EXPECT_EQ(name(l->palette().color(l->backgroundRole())), "#ffffff");
        EXPECT_TRUE(l->autoFillBackground());  // opaque
    }
    // The position is relative to the label's parent, not to the window. The letters' positions
    // are not compared here.
    EXPECT_EQ(c.Label7->pos(), QPoint(8, 8));

    for (const LineControl* l : c.Line1) {
        EXPECT_EQ(l->color(), QColor(0, 0, 0));
        EXPECT_EQ(l->width(), 4);
    }
    for (const LineControl* l : c.Line4) {
        EXPECT_EQ(l->color(), QColor(255, 0, 0));
        EXPECT_EQ(l->width(), 4);
    }
}

}  // namespace
