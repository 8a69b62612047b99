#include "desktop/DesktopWindow.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <memory>

#include "desktop/Fonts.h"
#include "paint/PaintAngleMarks.h"

namespace {

class Form1Test : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<DesktopWindow>(); }
    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    std::unique_ptr<DesktopWindow> form;
};

std::vector<QAbstractButton*> allOptions(Controls& c) {
    std::vector<QAbstractButton*> v(c.Option1.begin(), c.Option1.end());
    v.insert(v.end(), c.Option2.begin(), c.Option2.end());
    v.insert(v.end(), c.Option3.begin(), c.Option3.end());
    return v;
}

std::vector<QPushButton*> commands(Controls& c) {
    return {c.Command1, c.Command2, c.Command3, c.Command4, c.Command5, c.Command6};
}

TEST_F(Form1Test, WindowIsFixedWithItsCaptionAndCanvas) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("多角形と角 (by Zelkaro)"));
    EXPECT_EQ(form->size(), QSize(917, 687));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(c().gamen->geometry(), QRect(8, 48, 806, 630));
    EXPECT_EQ(c().gamen->surface()->geometry(), QRect(2, 2, 802, 626));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 255, 192));
    // A few rows of the layout, one of each kind.
    EXPECT_EQ(c().Command5->geometry(), QRect(232, 8, 57, 33));
    EXPECT_EQ(c().Option1[7]->geometry(), QRect(680, 8, 81, 17));
    EXPECT_EQ(c().Option1[3]->geometry(), QRect(680, 24, 81, 17));
    EXPECT_EQ(c().Check1[4]->geometry(), QRect(424, 24, 25, 17));
    EXPECT_EQ(c().Option3[3]->geometry(), QRect(832, 520, 73, 17));
    EXPECT_EQ(c().Command2->text(), QStringLiteral("終了"));
}

TEST_F(Form1Test, StartUpState) {
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(s().B.x, 100);
    EXPECT_EQ(s().B.y, 500);
    EXPECT_EQ(s().C.x, 650);
    EXPECT_EQ(s().C.y, 500);
    EXPECT_EQ(s().D.x, 550);
    EXPECT_EQ(s().D.y, 350.0f);
    const QPoint letters[4] = {{590, 95}, {60, 520}, {665, 523}, {500, 330}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c().Label2[i]->pos(), letters[i]) << i;
    EXPECT_EQ(c().Line1[0]->x1(), 600);
    EXPECT_EQ(c().Line1[2]->y2(), 350);
    EXPECT_EQ(c().Line1[3]->x1(), 550);

    const char* shown[4] = {" 41", " 35", " 56", " 132"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c().Label5[i]->text(), QString::fromLatin1(shown[i]));
        EXPECT_TRUE(c().Label5[i]->isHidden());
        EXPECT_TRUE(c().Label3[i]->isHidden());
        EXPECT_TRUE(c().Label6[i]->isHidden());
        EXPECT_TRUE(c().Option3[i]->isHidden());
    }
    EXPECT_EQ(s().angleShown, 0);
    EXPECT_EQ(s().gridOn, 0);
    EXPECT_FALSE(c().Shape1->isVisible());
    for (auto* l : c().Line4) {
        EXPECT_EQ(l->x1(), 1000);
        EXPECT_EQ(l->x2(), 1000);
    }

    for (auto* o : c().Option1) EXPECT_FALSE(o->isEnabled());
    for (auto* o : c().Option2) EXPECT_FALSE(o->isEnabled());
    for (QAbstractButton* o : allOptions(c()))
        EXPECT_EQ(o->isChecked(), o == c().Option2[3]) << o->objectName().toStdString();
    for (auto* b : commands(c())) EXPECT_FALSE(b->font().bold()) << b->text().toStdString();
    EXPECT_EQ(s().memoColor, 12);
    EXPECT_EQ(s().lineColor, 0);
    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_EQ(s().lineSlot, 0);
    EXPECT_EQ(s().dragTarget, 0);
    EXPECT_EQ(c().gamen->bitmap().drawWidth(), 3);
    EXPECT_TRUE(c().Label7->text().isEmpty());

    // The sectors of the initial figure are on the bitmap.
    const paint::Bitmap& b = c().gamen->bitmap();
    EXPECT_EQ(b.pixel(594, 158), paint::paletteColor(paint::kBlue));
    EXPECT_EQ(b.pixel(560, 348), paint::paletteColor(paint::kRed));
}

TEST_F(Form1Test, GridLinesAreCreatedOnceAndHidden) {
    ASSERT_EQ(c().Line2.size(), 26u);
    ASSERT_EQ(c().Line3.size(), 33u);
    for (int i = 0; i < 26; ++i) {
        const LineControl* l = c().Line2[i];
        EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), QLineF(0, 25 * i, 800, 25 * i)) << i;
        EXPECT_FALSE(l->isVisible());
        EXPECT_EQ(l->color(), QColor(192, 192, 192));
        EXPECT_EQ(l->width(), 1);
    }
    for (int i = 0; i < 33; ++i) {
        const LineControl* l = c().Line3[i];
        EXPECT_EQ(QLineF(l->x1(), l->y1(), l->x2(), l->y2()), QLineF(25 * i, 0, 25 * i, 625)) << i;
        EXPECT_FALSE(l->isVisible());
        EXPECT_EQ(l->color(), QColor(192, 192, 192)) << i;
        EXPECT_EQ(l->width(), 1) << i;
    }
}

TEST_F(Form1Test, JapaneseCaptionsUseAFaceWithTheirGlyphs) {
    std::vector<QWidget*> widgets = {c().Label1,    c().Command1,  c().Option1[3],
                                     c().Label3[0], c().Label2[0], c().Label4[0]};
    for (QWidget* w : widgets) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        SCOPED_TRACE(text.toStdString());
        const QFontInfo info(w->font());
        EXPECT_TRUE(info.family().startsWith("IPA")) << info.family().toStdString();
        const QFontMetrics fm(w->font());
        for (QChar ch : text) {
            if (!ch.isSpace()) {
                EXPECT_TRUE(fm.inFont(ch)) << QString(ch).toStdString();
            }
        }
    }
    EXPECT_EQ(QFontInfo(c().Label2[0]->font()).family(), QStringLiteral("IPAPMincho"));
}

TEST(Dialogs, StandardButtonsSpeakJapanese) {
    ASSERT_TRUE(installJapaneseDialogs());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QStringLiteral("キャンセル"));
}

TEST_F(Form1Test, ValuesEndBesideTheDegreeSignAndClearOfTheCanvas) {
    s().A = {650, 400};
    s().D = {650, 300};
    form->CalcAngles();  // 260, 10, 90, 360
    for (auto* l : c().Label5) {
        EXPECT_LT(l->geometry().right(), 896) << l->text().toStdString();  // the degree sign
        EXPECT_GE(l->geometry().right(), 893);
        EXPECT_GE(l->x(), 816);
        // The digits themselves fit in the box; only the leading blank may not.
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text().trimmed()), l->width());
    }
}

TEST_F(Form1Test, ThePaletteGroupHoldsOneSelectionAcrossAllSixteen) {
    EXPECT_EQ(c().options().size(), 16);
    for (QAbstractButton* pick : allOptions(c())) {
        pick->setEnabled(true);
        pick->setChecked(true);
        int checked = 0;
        for (QAbstractButton* o : allOptions(c())) checked += o->isChecked();
        EXPECT_EQ(checked, 1);
    }
}

// What InitScreen must put back, and what it must leave alone.
TEST_F(Form1Test, InitScreenRestoresTheInitialScreen) {
    DesktopWindow pristine;
    c().Command3->click();             // memo pen on
    c().Option1[7]->setChecked(true);  // thick eraser: width 25, outline shown
    s().penDown = 1;
    s().lastX = 17;
    s().lastY = 23;
    s().A = {300, 80};
    s().D = {700, 420};
    form->PlaceSidesAndLetters();
    paint::Bitmap& b = c().gamen->bitmap();
    b.line(10, 10, 700, 600, paint::kGreen);
    c().Check1[1]->setChecked(true);
    c().Check1[3]->setChecked(true);
    c().Line4[1]->setStart(100, 100);
    c().Line4[1]->setEnd(300, 200);
    c().Command4->click();  // grid on
    c().Check2->setChecked(true);
    c().Check3->setChecked(true);
    c().Label7->setCaption(QStringLiteral("名前：テスト"));

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (auto* box : c().Check1) spies.emplace_back(new QSignalSpy(box, &QAbstractButton::toggled));

    form->InitScreen();

    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(s().D.x, 550);
    EXPECT_EQ(s().D.y, 350.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c().Label2[i]->pos(), pristine.controls().Label2[i]->pos());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(c().Check1[i]->isChecked());
        EXPECT_EQ(spies[i]->count(), (i == 1 || i == 3) ? 1 : 0) << "box " << i;
        EXPECT_EQ(c().Line4[i]->x1(), 1000);
        EXPECT_EQ(c().Line4[i]->x2(), 1000);
    }
    EXPECT_EQ(c().Line4[1]->y1(), 100);  // y coordinates stay
    EXPECT_EQ(s().gridOn, 0);
    for (auto* l : c().Line2) EXPECT_FALSE(l->isVisible());
    for (auto* l : c().Line3) EXPECT_FALSE(l->isVisible());
    for (auto* btn : commands(c())) EXPECT_FALSE(btn->font().bold());
    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_EQ(s().lineSlot, 0);
    EXPECT_FALSE(c().Shape1->isVisible());
    for (auto* o : c().Option1) EXPECT_FALSE(o->isEnabled());
    EXPECT_EQ(b.drawWidth(), 3);

    // The bitmap is exactly the initial one: strokes and old sectors gone.
    const paint::Bitmap& fresh = pristine.controls().gamen->bitmap();
    int differing = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) differing += b.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // Left alone.
    EXPECT_TRUE(c().Option1[7]->isChecked());
    EXPECT_EQ(s().memoColor, 15);
    EXPECT_EQ(s().penDown, 0);  // the pen went off: its stroke ended with it
    EXPECT_EQ(s().lastX, 17);
    EXPECT_EQ(s().lastY, 23);
    EXPECT_EQ(s().angleShown, 1);
    EXPECT_TRUE(c().Check2->isChecked());
    EXPECT_TRUE(c().Check3->isChecked());
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：テスト"));
    EXPECT_EQ(c().Shape1->width(), 25);

    // A second reset runs no box handler.
    for (auto& spy : spies) spy->clear();
    form->InitScreen();
    for (auto& spy : spies) EXPECT_EQ(spy->count(), 0);
}

TEST_F(Form1Test, Command1RunsInitScreen) {
    s().A = {300, 80};
    form->PlaceSidesAndLetters();
    c().Command1->click();
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(c().Label2[0]->pos(), QPoint(590, 95));
}

}  // namespace
