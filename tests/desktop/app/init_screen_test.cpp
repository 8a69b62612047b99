#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <ostream>

#include "desktop/DesktopWindow.h"
#include "support/canvas_mouse.h"

namespace {

class InitScreenTest : public testing::Test {
protected:
    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    void press(QPoint p) { mouse.press(p); }
    void moveTo(QPoint p) { mouse.move(p); }

    std::unique_ptr<DesktopWindow> form = std::make_unique<DesktopWindow>();
    test_support::CanvasMouse mouse{[this] { return surface(); }};
};

enum class Tool { None, Memo, Line };
struct ToolCase {
    const char* name;
    Tool tool;
};
void PrintTo(const ToolCase& t, std::ostream* os) {
    *os << t.name;
}

class ResetFromTool : public InitScreenTest, public testing::WithParamInterface<ToolCase> {};

// Whichever tool is on, the reset ends with none: flags, captions and
// option buttons all say so, and a press near A grabs it again.
TEST_P(ResetFromTool, EndsWithNoToolOn) {
    if (GetParam().tool == Tool::Memo) c().Command3->click();
    if (GetParam().tool == Tool::Line) c().Command5->click();
    c().Command4->click();  // a bold grid caption too

    c().Command1->click();

    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_EQ(s().lineSlot, 0);
    for (QPushButton* b : {c().Command3, c().Command4, c().Command5})
        EXPECT_FALSE(b->font().bold()) << b->text().toStdString();
    for (auto* o : c().Option1) EXPECT_FALSE(o->isEnabled());
    for (auto* o : c().Option2) EXPECT_FALSE(o->isEnabled());
    EXPECT_FALSE(c().Shape1->isVisible());

    press({600, 150});
    EXPECT_EQ(s().dragTarget, 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, ResetFromTool,
                         testing::Values(ToolCase{"NoTool", Tool::None},
                                         ToolCase{"MemoPen", Tool::Memo},
                                         ToolCase{"StraightLine", Tool::Line}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel is not the reset's: shown, it stays shown, with the values of
// the initial figure; hidden, it stays hidden.
TEST_F(InitScreenTest, KeepsThePanelAsItIsWithTheInitialValues) {
    c().Check2->click();
    s().A = {300, 80};
    form->CalcAngles();
    ASSERT_NE(c().Label5[0]->text(), QStringLiteral(" 41"));

    c().Command1->click();

    EXPECT_EQ(s().angleShown, 1);
    EXPECT_TRUE(c().Check2->isChecked());
    const char* initial[4] = {" 41", " 35", " 56", " 132"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(c().Label3[i]->isHidden()) << i;
        EXPECT_FALSE(c().Label5[i]->isHidden()) << i;
        EXPECT_FALSE(c().Label6[i]->isHidden()) << i;
        EXPECT_FALSE(c().Option3[i]->isHidden()) << i;
        EXPECT_EQ(c().Label5[i]->text(), QString::fromLatin1(initial[i])) << i;
    }

    c().Check2->click();
    c().Command1->click();
    EXPECT_EQ(s().angleShown, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(c().Label5[i]->isHidden()) << i;
}

// A grab does not outlive the reset: the keyboard can press 初期画面 while
// the button is held on A, and the next moves must leave the new figure be.
TEST_F(InitScreenTest, EndsAVertexDrag) {
    press({600, 150});
    moveTo({640, 170});
    ASSERT_EQ(s().A.x, 640);
    QTest::keyClick(c().Command1, Qt::Key_Space);
    EXPECT_EQ(s().dragTarget, 0);
    moveTo({660, 200});
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(c().Line1[0]->x1(), 600);
}

// Before the first print the name label is empty and shows nothing at all:
// a stroke in the canvas's top-left corner stays visible there.
TEST_F(InitScreenTest, TheEmptyNameLabelShowsNothing) {
    EXPECT_TRUE(c().Label7->isHidden());
    paint::Bitmap& b = c().gamen->bitmap();
    b.setDrawWidth(25);
    b.line(0, 16, 40, 16, paint::kRed);
    surface()->showChanges();
    const QImage shown = surface()->grab().toImage();
    const qreal r = shown.devicePixelRatio();
    const QRgb red = qRgb(255, 0, 0);
    for (int y = 8; y < 25; ++y)
        for (int x = 8; x < 15; ++x)
            ASSERT_EQ(shown.pixel(int(x * r), int(y * r)), red) << x << "," << y;

    // With a name it shows: dark text on white where the stroke was.
    form->core().setNameCaption("名前：花子");
    form->mirror();
    EXPECT_FALSE(c().Label7->isHidden());
    const QImage named = surface()->grab().toImage();
    int white = 0, dark = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 40; ++x) {
            const QColor p = named.pixelColor(int(x * r), int(y * r));
            white += p == Qt::white;
            dark += p.lightness() < 80;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 10);
}

}  // namespace
