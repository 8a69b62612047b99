/*
 * Supplies the base fixture on which the tool tests build, driving the window core through clicks
 * and presses and reading back its state, controls and overlays. Overlay lines are reduced to
 * plain segments so that one comparison covers both ends and a failure prints the coordinates. The
 * placement and mode checks change nothing, so a test can repeat them after any step.
 */
#pragma once

// What the pointer tools' tests share: switching a tool on, where the
// figure's overlays must stand, and the bitmap of a figure painted afresh.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/core_window.h"

namespace tools_test {

using paint::kBlue;
using paint::kGreen;
using paint::kRed;
using paint::kWhite;
using test_support::CoreWindowTest;
using test_support::differingPixels;
using test_support::figureOnly;
using Button = tools::MouseButtonCode;

enum class Tool { None, Memo, Line };

inline const char* nameOf(Tool t) {
    return t == Tool::Memo ? "memo pen" : t == Tool::Line ? "straight line" : "no tool";
}

inline paint::Pixel colour(int paletteIndex) {
    return paint::paletteColor(paletteIndex);
}
// Drops the top byte of the palette pixel, since overlay lines hold their colour as 0xRRGGBB or
// its like in the low 24 bits.
inline std::uint32_t rgbOf(int paletteIndex) {
    return paint::paletteColor(paletteIndex) & 0xFFFFFF;
}

// A segment as the tests compare it.
struct Seg {
    double x1, y1, x2, y2;
    // Compares exactly, with no tolerance, so expected coordinates must be values the core
    // reproduces to the last bit.
    bool operator==(const Seg&) const = default;
};
inline Seg segOf(const window::LineOverlay& l) {
    return {l.x1, l.y1, l.x2, l.y2};
}
inline void PrintTo(const Seg& s, std::ostream* os) {
    *os << "(" << s.x1 << ", " << s.y1 << ") - (" << s.x2 << ", " << s.y2 << ")";
}

class ToolTest : public CoreWindowTest {
protected:
    // The buttons toggle, so call this only while the wanted tool is off; Tool::None clicks
    // nothing and does not switch a tool off.
    void switchOn(Tool t) {
        if (t == Tool::Memo) click(c().Command3);
        if (t == Tool::Line) click(c().Command5);
    }
    // Slots count from 1: slot 1 is Line4[0]. Never pass 0, the value lineSlot takes once all
    // slots are full.
    const window::LineOverlay& line4(int slot) { return overlays().line(canvas().Line4[slot - 1]); }
    Seg lineOf(int slot) { return segOf(line4(slot)); }
    const window::ShapeOverlay& shape1() { return overlays().shape(); }
    const window::TextOverlay& letter(int i) {
        return overlays().text(canvas().Label2[std::size_t(i)]);
    }
    bool ticked(window::ControlId id) { return control(id).checked; }

    // Sides and letters stand where the figure's vertices put them.
    void expectFigurePlaced() {
        const WindowState& st = s();
        const Seg sides[4] = {{st.A.x, st.A.y, st.B.x, st.B.y},
                              {st.B.x, st.B.y, st.C.x, st.C.y},
                              {st.C.x, st.C.y, st.D.x, st.D.y},
                              {st.D.x, st.D.y, st.A.x, st.A.y}};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(segOf(overlays().line(canvas().Line1[i])), sides[i]) << "side " << i;
        // With A at (600, 150) its letter stands at (590, 95).
        EXPECT_EQ(letter(0).left, st.A.x - 10);
        EXPECT_EQ(letter(0).top, st.A.y - 55);
        EXPECT_EQ(letter(3).left, st.D.x - 50);
        EXPECT_EQ(letter(3).top, st.D.y - 20);
    }

    // The bold caption and the enabled options always tell the mode.
    void expectMode(Tool t) {
        EXPECT_EQ(s().memoMode, t == Tool::Memo ? 1 : 0);
        EXPECT_EQ(s().lineMode, t == Tool::Line ? 1 : 0);
        EXPECT_EQ(control(c().Command3).bold, t == Tool::Memo);
        EXPECT_EQ(control(c().Command5).bold, t == Tool::Line);
        for (auto id : c().Option1) EXPECT_EQ(control(id).enabled, t == Tool::Memo);
        for (auto id : c().Option2) EXPECT_EQ(control(id).enabled, t == Tool::Line);
    }

    void rightClick(float x = 50, float y = 50) {
        press(x, y, Button::kRightButton);
        release(x, y, Button::kRightButton);
    }
};

}  // namespace tools_test
