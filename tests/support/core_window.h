#pragma once

// One core window per test, without a toolkit, driven as a shell drives it:
// mouse events in canvas pixels and the learner's clicks on controls.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/bitmap_compare.h"
#include "support/held_buttons.h"
#include "support/scripted_platform.h"
#include "window/Form1.h"

namespace test_support {

// The bitmap of a window that shows the figure with these vertices and
// nothing else: the sectors just painted on a clean canvas.
inline paint::Bitmap figureOnly(geometry::Vertex A, geometry::DentVertex D) {
    ScriptedPlatform platform;
    window::Form1 fresh(platform);
    fresh.state().A = A;
    fresh.state().D = D;
    fresh.clearCanvas();
    fresh.CalcAngles();
    fresh.PaintAngleMarks();
    return fresh.gamen();
}

class CoreWindowTest : public testing::Test {
protected:
    using Button = tools::MouseButtonCode;

    window::Form1& form() { return *form_; }
    WindowState& s() { return form_->state(); }
    window::Controls& c() { return form_->controls(); }
    const window::Control& control(window::ControlId id) { return form_->controls()[id]; }
    window::Overlays& overlays() { return form_->overlays(); }
    const window::CanvasIds& canvas() { return form_->canvas(); }
    paint::Bitmap& bitmap() { return form_->gamen(); }
    paint::Pixel px(int x, int y) { return bitmap().pixel(x, y); }

    // The learner's click (or Space) on a control.
    void click(window::ControlId id) { c().activate(id); }

    // The canvas's mouse events in canvas pixels, as a shell delivers them.
    void press(float x, float y, int button = Button::kLeftButton) {
        mouse_.press(*form_, x, y, button);
    }
    void move(float x, float y) { mouse_.move(*form_, x, y); }
    void release(float x, float y, int button = Button::kLeftButton) {
        mouse_.release(*form_, x, y, button);
    }
    void drag(float x1, float y1, float x2, float y2) {
        press(x1, y1);
        move(x2, y2);
        release(x2, y2);
    }
    // The vertices of the initial figure, to the number kind (D.y a float).
    void expectInitialVertices() {
        EXPECT_EQ(s().A.x, 600);
        EXPECT_EQ(s().A.y, 150);
        EXPECT_EQ(s().B.x, 100);
        EXPECT_EQ(s().B.y, 500);
        EXPECT_EQ(s().C.x, 650);
        EXPECT_EQ(s().C.y, 500);
        EXPECT_EQ(s().D.x, 550);
        EXPECT_EQ(s().D.y, 350.0f);
    }
    // A fresh window (its platform stays).
    void restart() { form_ = std::make_unique<window::Form1>(platform); }

    ScriptedPlatform platform;

private:
    test_support::HeldButtons mouse_;
    std::unique_ptr<window::Form1> form_ = std::make_unique<window::Form1>(platform);
};

// Captions as the value labels show them: one blank, then the digits.
// (Appended: g++ 12 at -O3 takes `" " + std::to_string(…)` for an
// overlapping copy, a false -Wrestrict.)
inline std::string shownAs(int degrees) {
    std::string caption = " ";
    caption += std::to_string(degrees);
    return caption;
}

}  // namespace test_support
