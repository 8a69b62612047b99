#pragma once

// One shown window per test, driven with real clicks and mouse events.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Form1.h"

namespace commands_test {

inline int differingPixels(const paint::Bitmap& a, const paint::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Clicks land on the indicator: the centre of a wide option button may be
// outside both indicator and text.
inline void choose(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
inline void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

class CommandsTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<Form1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // QTest remembers held buttons across windows; leave none held.
    void TearDown() override {
        if (held_) QTest::mouseRelease(surface(), held_, {}, QPoint(1, 1));
    }

    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    paint::Bitmap& bitmap() { return c().gamen->bitmap(); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        held_ = b;
        QTest::mousePress(surface(), b, {}, p);
    }
    void moveTo(QPoint p) { QTest::mouseMove(surface(), p); }
    void release(QPoint p) {
        QTest::mouseRelease(surface(), held_, {}, p);
        held_ = Qt::NoButton;
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(to);
        release(to);
    }
    void rightClick(QPoint p) {
        press(p, Qt::RightButton);
        release(p);
    }

    std::vector<QString> captions() {
        std::vector<QString> v;
        for (auto* l : c().Label5) v.push_back(l->text());
        return v;
    }

    std::unique_ptr<Form1> form;

private:
    Qt::MouseButton held_ = Qt::NoButton;
};

// Captions as the value labels show them: one blank, then the digits.
inline std::vector<QString> shownAs(std::initializer_list<int> degrees) {
    std::vector<QString> v;
    for (int d : degrees) v.push_back(QStringLiteral(" %1").arg(d));
    return v;
}

}  // namespace commands_test
