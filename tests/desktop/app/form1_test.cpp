/*
 * Checks the finished window without ever showing it: its fixed geometry and colour, the faces its
 * Japanese text resolves to, the translated dialog buttons, and the place of the angle values. The
 * fixture builds a fresh window for each of its tests, so corners moved in one do not carry over
 * to another. The dialog test needs no window and stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"

namespace {

class Form1Test : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<DesktopWindow>(); }
    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    std::unique_ptr<DesktopWindow> form;
};

TEST_F(Form1Test, WindowIsFixedWithItsCaptionAndCanvas) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("多角形と角 (by Zelkaro)"));
    EXPECT_EQ(form->size(), QSize(917, 687));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(c().gamen->geometry(), QRect(8, 48, 806, 630));
    // Relative to gamen, not the window: 806 x 630 less 2 pixels on each side leaves 802 x 626.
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

TEST_F(Form1Test, JapaneseCaptionsUseAFaceWithTheirGlyphs) {
    std::vector<QWidget*> widgets = {c().Label1,    c().Command1,  c().Option1[3],
                                     c().Label3[0], c().Label2[0], c().Label4[0]};
    for (QWidget* w : widgets) {
        QString text;
        // QLabel and QAbstractButton share no text() in their base class, so each is tried; a
        // widget of neither kind would leave the text empty and skip the glyph check.
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        SCOPED_TRACE(text.toStdString());
        // QFontInfo tells the face actually found, while font() only repeats the one asked for, so
        // a substituted face shows up here.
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
    // Without a translation, translate() hands back "Cancel" itself, so the installation has to
    // come first.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QStringLiteral("キャンセル"));
}

TEST_F(Form1Test, ValuesEndBesideTheDegreeSignAndClearOfTheCanvas) {
    s().A = {650, 400};
    s().D = {650, 300};
    form->CalcAngles();  // 260, 10, 90, 360
    for (auto* l : c().Label5) {
        // right() is x + width - 1, so with the next check the last column must be 893, 894 or
        // 895, for two digits as for three.
        EXPECT_LT(l->geometry().right(), 896) << l->text().toStdString();  // the degree sign
        EXPECT_GE(l->geometry().right(), 893);
        EXPECT_GE(l->x(), 816);
        // The digits themselves fit in the box; only the leading blank may not.
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text().trimmed()), l->width());
    }
}

}  // namespace
