#pragma once

// The mouse on the canvas as the widget tests drive it.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "desktop/Canvas.h"
#include "support/bitmap_compare.h"

namespace test_support {

// Real mouse events on the canvas, remembering which buttons are held. The
// canvas is asked for each time: a test may replace its window.
class CanvasMouse {
public:
    explicit CanvasMouse(std::function<Surface*()> surface) : surface_(std::move(surface)) {}
    // QTest keeps the held buttons from one window to the next: leave none.
    ~CanvasMouse() { releaseHeld({1, 1}); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        held_ |= b;
        QTest::mousePress(surface_(), b, {}, p);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        held_ &= ~b;
        QTest::mouseRelease(surface_(), b, {}, p);
    }
    void releaseHeld(QPoint p) {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (held_ & b) release(p, b);
    }
    // With a button held QTest sends the move to the widget; without one it
    // would only move the cursor, which reaches no hidden window, so a hover
    // move is sent as the window system would deliver it.
    void move(QPoint p) {
        if (held_)
            QTest::mouseMove(surface_(), p);
        else
            hover(p);
    }
    void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, surface_()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface_(), &e);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        move(to);
        release(to);
    }

private:
    std::function<Surface*()> surface_;
    Qt::MouseButtons held_;
};

}  // namespace test_support
