#pragma once

// One window per test, driven through its canvas with real mouse events.

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/Form1.h"

namespace pointer_test {

enum class Tool { None, Memo, Line };

inline void switchOn(Controls& c, Tool t) {
    if (t == Tool::Memo) c.Command3->click();
    if (t == Tool::Line) c.Command5->click();
}

inline paint::Pixel colour(int paletteIndex) { return paint::paletteColor(paletteIndex); }

inline int differingPixels(const paint::Bitmap& a, const paint::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The bitmap of a window that shows the figure with these vertices and
// nothing else: the sectors just painted on a clean canvas.
inline paint::Bitmap figureOnly(geometry::Vertex A, geometry::DentVertex D) {
    Form1 fresh;
    fresh.state().A = A;
    fresh.state().D = D;
    fresh.clearCanvas();
    fresh.CalcAngles();
    fresh.PaintAngleMarks();
    return fresh.controls().gamen->bitmap();
}

class PointerTest : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<Form1>(); }
    // QTest keeps the held buttons between tests; leave none held.
    void TearDown() override {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (held_ & b) release({1, 1}, b);
    }

    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    paint::Bitmap& bitmap() { return c().gamen->bitmap(); }
    paint::Pixel px(int x, int y) { return bitmap().pixel(x, y); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        held_ |= b;
        QTest::mousePress(surface(), b, {}, p);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        held_ &= ~b;
        QTest::mouseRelease(surface(), b, {}, p);
    }
    // With a button held QTest sends the move to the widget; without one it
    // would only move the cursor, which reaches no hidden window, so a hover
    // move is sent as the window system would deliver it.
    void move(QPoint p) {
        if (held_)
            QTest::mouseMove(surface(), p);
        else
            hover(p);
    }
    void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, surface()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        move(to);
        release(to);
    }

    // The surface as the learner sees it: bitmap and overlays.
    QImage shown() { return surface()->grab().toImage(); }

    std::unique_ptr<Form1> form;

private:
    Qt::MouseButtons held_;
};

}  // namespace pointer_test
