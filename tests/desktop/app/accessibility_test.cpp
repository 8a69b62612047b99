// What an assistive technology and a keyboard user get from the window:
// accessible names and roles, and the order in which Tab visits controls.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "desktop/DesktopWindow.h"

namespace {

QString accessibleText(QWidget* w, QAccessible::Text t) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(t) : QStringLiteral("<no interface>");
}

QAccessible::Role accessibleRole(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->role() : QAccessible::NoRole;
}

struct Named {
    QWidget* widget;
    const char* name;
    QAccessible::Role role;
};

// Every control of the window with the name a screen reader speaks.
std::vector<Named> everyControl(Controls& c) {
    using R = QAccessible::Role;
    std::vector<Named> v = {
        {c.Label1, "くさび形の角", R::StaticText}, {c.Command5, "直線", R::Button},
        {c.Command3, "メモ", R::Button},           {c.Command1, "初期画面", R::Button},
        {c.Command4, "方眼", R::Button},           {c.Command6, "印刷", R::Button},
        {c.Command2, "終了", R::Button},           {c.Check2, "angle", R::CheckBox},
        {c.Check3, "nonClear", R::CheckBox},       {c.Label4[0], "太字", R::StaticText},
        {c.Label4[1], "細字", R::StaticText},
    };
    const char* colours[] = {"赤", "緑", "青", "黒"};
    const char* pens[] = {"赤", "緑", "青", "消しゴム"};
    const char* boxes[] = {"1", "2", "3", "4", "5"};
    const char* angleNames[] = {"∠Ａ =", "∠Ｂ =", "∠Ｃ =", "∠Ｄ ="};
    const char* startValues[] = {" 41", " 35", " 56", " 132"};
    const char* letters[] = {"Ａ", "Ｂ", "Ｃ", "D"};
    const char* examples[] = {"Example1", "Example2", "Example3", "Example4"};
    for (int i = 0; i < 4; ++i) {
        v.push_back({c.Option2[i], colours[i], R::RadioButton});
        v.push_back({c.Option1[i], pens[i], R::RadioButton});
        v.push_back({c.Option1[i + 4], pens[i], R::RadioButton});
        v.push_back({c.Option3[i], examples[i], R::RadioButton});
        v.push_back({c.Label3[i], angleNames[i], R::StaticText});
        v.push_back({c.Label5[i], startValues[i], R::StaticText});
        v.push_back({c.Label6[i], "°", R::StaticText});
        v.push_back({c.Label2[i], letters[i], R::StaticText});
    }
    for (int i = 0; i < 5; ++i) v.push_back({c.Check1[i], boxes[i], R::CheckBox});
    return v;
}

class AccessibilityTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<DesktopWindow>(); }
    Controls& c() { return form->controls(); }
    std::unique_ptr<DesktopWindow> form;
};

TEST_F(AccessibilityTest, EveryControlIsNamedByItsCaption) {
    for (const Named& n : everyControl(c())) {
        SCOPED_TRACE(n.widget->objectName().toStdString());
        EXPECT_EQ(accessibleText(n.widget, QAccessible::Name), QString::fromUtf8(n.name));
        EXPECT_EQ(accessibleRole(n.widget), n.role);
    }
    EXPECT_EQ(accessibleText(c().gamen, QAccessible::Name), QStringLiteral("作図面"));
    EXPECT_FALSE(accessibleText(c().gamen, QAccessible::Description).isEmpty());
}

// The drawing surface tells the figure in words, the values only while the
// panel shows; a move's end, the panel and 初期画面 are announced once each,
// as a status bar's name. (The offscreen platform sends no accessibility
// events; the AT-SPI test hears them on a real X server.)
TEST_F(AccessibilityTest, TheFigureInWordsAndTheAnnouncements) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Surface* surface = c().gamen->surface();
    EXPECT_EQ(accessibleText(surface, QAccessible::Name), QStringLiteral("作図面"));
    const QString hidden = accessibleText(surface, QAccessible::Description);
    EXPECT_FALSE(hidden.contains(QStringLiteral("度"))) << hidden.toStdString();
    EXPECT_TRUE(hidden.contains(QStringLiteral("矢印キー"))) << hidden.toStdString();
    Announcer* a = form->announcer();
    EXPECT_EQ(accessibleRole(a), QAccessible::StatusBar);
    auto said = [&] { return accessibleText(a, QAccessible::Name); };

    c().Check2->click();
    const QString values = QStringLiteral("∠A 41度、∠B 35度、∠C 56度、∠D 132度");
    EXPECT_TRUE(accessibleText(surface, QAccessible::Description).startsWith(values));
    EXPECT_EQ(said(), values);
    EXPECT_EQ(a->said(), 1);

    // The keyboard's move of three steps: one announcement, at the release.
    surface->setFocus(Qt::TabFocusReason);
    QTest::keyPress(surface, Qt::Key_Right);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(surface, &repeat);
    QApplication::sendEvent(surface, &repeat);
    EXPECT_EQ(a->said(), 1);
    QTest::keyRelease(surface, Qt::Key_Right);
    EXPECT_EQ(form->state().A.x, 603);
    EXPECT_EQ(a->said(), 2);
    EXPECT_NE(said(), values);
    EXPECT_TRUE(accessibleText(surface, QAccessible::Description).startsWith(said()));

    c().Command1->click();
    EXPECT_EQ(said(), QStringLiteral("初期画面。") + values);
    EXPECT_EQ(a->said(), 3);
}

// Three rows of buttons read 赤 緑 青: the description says which row.
TEST_F(AccessibilityTest, ControlsWithTheSameCaptionAreToldApartByTheirDescription) {
    std::set<std::pair<QString, QString>> seen;
    for (const Named& n : everyControl(c())) {
        if (n.role == QAccessible::StaticText) continue;
        const auto key = std::make_pair(accessibleText(n.widget, QAccessible::Name),
                                        accessibleText(n.widget, QAccessible::Description));
        EXPECT_TRUE(seen.insert(key).second)
            << key.first.toStdString() << " / " << key.second.toStdString() << " twice";
    }
}

// The values are read from the labels as they are now, not as laid out.
TEST_F(AccessibilityTest, LabelsAreNamedByTheTextTheyShowNow) {
    form->state().A = {650, 400};
    form->state().D = {650, 300};
    form->CalcAngles();
    for (Label* l : c().Label5) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_EQ(accessibleText(l, QAccessible::Name), l->text());
    }
    EXPECT_NE(accessibleText(c().Label5[3], QAccessible::Name), QStringLiteral(" 132"));

    EXPECT_TRUE(accessibleText(c().Label7, QAccessible::Name).isEmpty());
    c().Label7->setCaption(QStringLiteral("名前：さくら"));
    EXPECT_EQ(accessibleText(c().Label7, QAccessible::Name), QStringLiteral("名前：さくら"));
}

// ---- where the focus is, seen against the window's green

// The pixels of the focus's dark blue in the widget's box on the window.
int focusPixels(DesktopWindow& form, QWidget* w) {
    const QImage img = form.grab().toImage();
    const double r = img.devicePixelRatio();
    const QRect logical = QRect(w->mapTo(&form, QPoint(0, 0)), w->size()).adjusted(-3, -3, 3, 3);
    const QRect box(
        QPoint(int(logical.left() * r), int(logical.top() * r)),
        QPoint(int((logical.right() + 1) * r) - 1, int((logical.bottom() + 1) * r) - 1));
    int n = 0;
    for (int y = std::max(0, box.top()); y <= std::min(img.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(img.width() - 1, box.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() < 0x20 && std::abs(c.green() - 0x30) < 0x20 &&
                 std::abs(c.blue() - 0x7a) < 0x28;
        }
    return n;
}

TEST(FocusVisible, EveryKindOfControlAndTheCanvasShowTheFocusInDarkBlue) {
    DesktopWindow form;
    Controls& c = form.controls();
    c.Check2->click();  // the examples show
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        const char* name;
        QWidget* focused;
        QWidget* framed;  // where the frame is drawn
        int atLeast;
    };
    for (const Case& k : {Case{"a button", c.Command1, c.Command1, 100},
                          Case{"a check box", c.Check3, c.Check3, 40},
                          Case{"an option button", c.Option3[1], c.Option3[1], 40},
                          Case{"the drawing surface", c.gamen->surface(), c.gamen, 2000}}) {
        SCOPED_TRACE(k.name);
        c.Command6->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const int before = focusPixels(form, k.framed);
        k.focused->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(before, 0);
        EXPECT_GE(focusPixels(form, k.framed), k.atLeast);
    }
}

// ---- Tab order

// Every control Tab can reach, in reading order.
std::vector<QWidget*> readingOrder(Controls& c) {
    std::vector<QWidget*> v = {
        c.Command5,   c.Option2[0], c.Option2[1], c.Option2[2],       c.Option2[3], c.Check1[0],
        c.Check1[1],  c.Check1[2],  c.Check1[3],  c.Check1[4],        c.Command3,   c.Option1[4],
        c.Option1[5], c.Option1[6], c.Option1[7], c.Option1[0],       c.Option1[1], c.Option1[2],
        c.Option1[3], c.Command1,   c.Command4,   c.gamen->surface(), c.Check2,     c.Option3[0],
        c.Option3[1], c.Option3[2], c.Option3[3], c.Check3,           c.Command6,   c.Command2};
    return v;
}

struct TabCase {
    const char* name;
    std::function<void(Controls&)> prepare;
    size_t reachable;  // how many of the reading order are enabled and shown
};

void PrintTo(const TabCase& c, std::ostream* os) {
    *os << c.name;
}

class TabOrder : public testing::TestWithParam<TabCase> {};

std::string objectNames(const std::vector<QWidget*>& ws) {
    std::string s;
    for (QWidget* w : ws) s += (w ? w->objectName().toStdString() : "<none>") + " ";
    return s;
}

TEST_P(TabOrder, FollowsTheReadingOrderAndWraps) {
    DesktopWindow form;
    Controls& c = form.controls();
    GetParam().prepare(c);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    std::vector<QWidget*> expected;
    for (QWidget* w : readingOrder(c))
        if (w->isEnabled() && w->isVisible()) expected.push_back(w);
    ASSERT_EQ(expected.size(), GetParam().reachable);

    expected.front()->setFocus(Qt::OtherFocusReason);
    std::vector<QWidget*> forward = {QApplication::focusWidget()};
    for (size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expectedForward = expected;
    expectedForward.push_back(expected.front());  // and round again
    EXPECT_EQ(forward, expectedForward) << objectNames(forward);

    std::vector<QWidget*> backward = {QApplication::focusWidget()};
    for (size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(QApplication::focusWidget());
    }
    const std::vector<QWidget*> expectedBackward(expectedForward.rbegin(), expectedForward.rend());
    EXPECT_EQ(backward, expectedBackward) << objectNames(backward);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TabOrder,
    testing::Values(
        // Six buttons and seven check boxes; the pens and line colours are
        // disabled and the examples hidden until their tool or panel is on.
        // The drawing surface is a stop of its own in every mode.
        TabCase{"StartUp", [](Controls&) {}, 6 + 7 + 1},
        TabCase{"MemoPenOn", [](Controls& c) { c.Command3->click(); }, 6 + 7 + 8 + 1},
        TabCase{"LineToolOn", [](Controls& c) { c.Command5->click(); }, 6 + 7 + 4 + 1},
        TabCase{"AnglePanelShown", [](Controls& c) { c.Check2->click(); }, 6 + 7 + 4 + 1}),
    [](const testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

}  // namespace
