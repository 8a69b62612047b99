/*
 * Gives each test its own window and feeds the canvas surface synthetic mouse events at canvas
 * positions. Tests act through the mouse helper, then read the outcome from the window state, the
 * controls or the bitmap. A derived fixture that overrides SetUp has to call this one first, since
 * the accessors dereference the window made there.
 */
#pragma once

// One window per test, driven through its canvas with real mouse events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "desktop/DesktopWindow.h"
#include "support/canvas_mouse.h"

namespace pointer_test {

enum class Tool { None, Memo, Line };

inline void switchOn(Controls& c, Tool t) {
    if (t == Tool::Memo) c.Command3->click();
    if (t == Tool::Line) c.Command5->click();
}

inline paint::Pixel colour(int paletteIndex) {
    return paint::paletteColor(paletteIndex);
}

using test_support::differingPixels;

class PointerTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<DesktopWindow>();
        // The surface is looked up when the helper asks for it, so the helper stores no surface
        // pointer of its own.
        mouse = std::make_unique<test_support::CanvasMouse>([this] { return surface(); });
    }
    void TearDown() override { mouse.reset(); }

    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    paint::Bitmap& bitmap() { return c().gamen->bitmap(); }
    // Reads the bitmap alone; overlays appear only in shown().
    paint::Pixel px(int x, int y) { return bitmap().pixel(x, y); }

    void hover(QPointF p) { mouse->hover(p); }
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        mouse->send(type, p, button, buttons);
    }
    void drag(QPoint from, QPoint to) { mouse->drag(from, to); }

    // The surface as the learner sees it: bitmap and overlays.
    QImage shown() { return surface()->grab().toImage(); }

    std::unique_ptr<DesktopWindow> form;
    std::unique_ptr<test_support::CanvasMouse> mouse;
};

}  // namespace pointer_test
