#pragma once

// The core window driven through the panel commands: the learner's clicks,
// the canvas's mouse events and the scripted platform's answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/core_window.h"

namespace commands_test {

using test_support::differingPixels;
using test_support::figureOnly;

// The four value captions as the panel shows them: one blank, the digits.
inline std::vector<std::string> shownAs(std::initializer_list<int> degrees) {
    std::vector<std::string> v;
    for (int d : degrees) v.push_back(test_support::shownAs(d));
    return v;
}

inline std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Appended from a std::string, not a literal: see test_support::shownAs.
inline std::string describe(const window::LineOverlay& l) {
    std::string d = "(";
    d += num(l.x1) + ", " + num(l.y1) + ")-(" + num(l.x2) + ", " + num(l.y2) + ") rgb " +
         std::to_string(l.rgb) + " width " + std::to_string(l.width) +
         (l.visible ? " shown" : " hidden");
    return d;
}

// Everything a learner could see or the handlers could read, as lines of
// text, so that two moments compare line by line and a difference reads as
// the lines that differ. Left out: what every print changes on purpose,
// the name label and the background picture.
inline std::vector<std::string> windowSnapshot(window::Form1& f) {
    std::vector<std::string> out;
    const WindowState& s = f.state();
    out.push_back("A " + num(s.A.x) + " " + num(s.A.y) + " B " + num(s.B.x) + " " + num(s.B.y) +
                  " C " + num(s.C.x) + " " + num(s.C.y) + " D " + num(s.D.x) + " " + num(s.D.y));
    out.push_back("directions " + num(s.dirAB) + " " + num(s.dirAD) + " " + num(s.dirBA) + " " +
                  num(s.angC) + " " + num(s.dirDA) + " " + num(s.dirDC));
    std::string captions = "captions";
    for (const auto& a : s.angleCaptions) captions += std::string(" [") + a.c_str() + "]";
    out.push_back(captions);
    out.push_back("slot " + num(s.lineSlot) + " memo " + num(s.memoMode) + " penDown " +
                  num(s.penDown) + " line " + num(s.lineMode) + " lineDragging " +
                  num(s.lineDragging) + " drag " + std::to_string(s.dragTarget));
    out.push_back("memoColor " + num(s.memoColor) + " lineColor " + num(s.lineColor));
    out.push_back("gridOn " + num(s.gridOn));
    out.push_back("angleShown " + std::to_string(s.angleShown));
    out.push_back("last " + num(s.lastX) + " " + num(s.lastY));

    const window::Controls& c = f.controls();
    for (window::ControlId id = 0; id < window::ControlId(c.size()); ++id) {
        const window::Control& k = c[id];
        out.push_back(std::string("control ") + k.spec->name + "(" + std::to_string(k.spec->index) +
                      ") [" + k.caption + "]" + (k.visible ? " shown" : " hidden") +
                      (k.enabled ? " enabled" : " disabled") + (k.checked ? " checked" : "") +
                      (k.bold ? " bold" : ""));
    }
    out.push_back("selected " + std::to_string(c.selectedOption()));

    const window::CanvasIds& ids = f.canvas();
    const window::Overlays& o = f.overlays();
    auto lines = [&](const char* name, const auto& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back(std::string(name) + "(" + std::to_string(i) + ") " +
                          describe(o.line(list[i])));
    };
    lines("Line1", ids.Line1);
    lines("Line4", ids.Line4);
    lines("Line2", ids.Line2);
    lines("Line3", ids.Line3);
    const window::ShapeOverlay& sh = o.shape();
    out.push_back("Shape1 " + num(sh.left) + " " + num(sh.top) + " " + std::to_string(sh.width) +
                  "x" + std::to_string(sh.height) + (sh.visible ? " shown" : " hidden"));
    for (window::TextId t = 0; t < window::TextId(o.textCount()); ++t) {
        if (t == ids.Label7) continue;
        const window::TextOverlay& x = o.text(t);
        out.push_back(std::string("text ") + x.name + "(" + std::to_string(x.index) + ") at " +
                      num(x.left) + " " + num(x.top) + " [" + x.caption + "]" +
                      (x.visible ? " shown" : " hidden"));
    }

    const tools::PointerRouter& p = f.pointer();
    const tools::Tool* tool = &p.current();
    out.push_back(std::string("tool ") + (tool == &f.pointer().memoPen()    ? "memo"
                                          : tool == &f.pointer().lineTool() ? "lines"
                                                                            : "drag"));

    const paint::Bitmap& b = f.gamen();
    const std::string_view pixels(reinterpret_cast<const char*>(b.data()),
                                  std::size_t(b.bytesPerLine()) * std::size_t(b.height()));
    out.push_back("bitmap " + std::to_string(std::hash<std::string_view>{}(pixels)) + " width " +
                  std::to_string(b.drawWidth()) + " fill " + std::to_string(b.fillColor()) +
                  (b.fillStyle() == paint::FillStyle::Solid ? " solid" : " transparent"));
    return out;
}

// The lines of `after` that are not in `before`, for a readable failure.
inline std::vector<std::string> changedLines(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after) {
    std::vector<std::string> changed;
    for (const std::string& l : after)
        if (std::find(before.begin(), before.end(), l) == before.end()) changed.push_back(l);
    return changed;
}

class CommandsTest : public test_support::CoreWindowTest {
protected:
    std::vector<std::string> captions() {
        std::vector<std::string> v;
        for (auto id : c().Label5) v.push_back(control(id).caption);
        return v;
    }
    // The option buttons of the group that show as selected.
    std::vector<window::ControlId> selectedOptions() {
        std::vector<window::ControlId> v;
        for (window::ControlId id = 0; id < window::ControlId(c().size()); ++id)
            if (control(id).spec->kind == window::ControlKind::Option && control(id).checked)
                v.push_back(id);
        return v;
    }
    void rightClick(float x, float y) {
        press(x, y, Button::kRightButton);
        release(x, y, Button::kRightButton);
    }
    // A memo stroke in green across the canvas at height y, drawn with the
    // pen as the learner draws it; the pen is switched off again after.
    void greenStroke(float y) {
        click(c().Command3);
        click(c().Option1[1]);
        drag(100, y, 400, y);
        click(c().Command3);
        ASSERT_EQ(s().memoMode, 0);
    }
    const window::TextOverlay& nameLabel() { return overlays().text(canvas().Label7); }
    // 印刷 with `name` typed at the prompt.
    void print(const std::string& name) {
        platform.names.push_back(name);
        click(c().Command6);
    }
};

}  // namespace commands_test
