#pragma once

// One shown window per test, driven with real clicks and mouse events.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "support/canvas_mouse.h"

namespace commands_test {

using test_support::differingPixels;

// Clicks land on the indicator: the centre of a wide option button may be
// outside both indicator and text.
inline void choose(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}
inline void click(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

class CommandsTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<DesktopWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        mouse = std::make_unique<test_support::CanvasMouse>([this] { return surface(); });
    }
    void TearDown() override { mouse.reset(); }

    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    paint::Bitmap& bitmap() { return c().gamen->bitmap(); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse->press(p, b); }
    void moveTo(QPoint p) { mouse->move(p); }
    void release(QPoint p) { mouse->releaseHeld(p); }
    void drag(QPoint from, QPoint to) { mouse->drag(from, to); }
    void rightClick(QPoint p) {
        press(p, Qt::RightButton);
        release(p);
    }

    std::vector<QString> captions() {
        std::vector<QString> v;
        for (auto* l : c().Label5) v.push_back(l->text());
        return v;
    }

    std::unique_ptr<DesktopWindow> form;
    std::unique_ptr<test_support::CanvasMouse> mouse;
};

// Captions as the value labels show them: one blank, then the digits.
inline std::vector<QString> shownAs(std::initializer_list<int> degrees) {
    std::vector<QString> v;
    for (int d : degrees) v.push_back(QStringLiteral(" %1").arg(d));
    return v;
}

}  // namespace commands_test
