#include "tools/LineTool.h"

#include "window/Form1.h"

namespace tools {
namespace {

constexpr int kLineColors[4] = {paint::kRed, paint::kGreen, paint::kBlue, paint::kBlack};

std::uint32_t rgbOf(int paletteIndex) {
    return paint::paletteColor(paletteIndex) & 0xFFFFFFu;
}

}  // namespace

void LineTool::findFreeSlot() {
    WindowState& s = f_.state();
    const window::Controls& c = f_.controls();
    s.lineSlot = 0;
    for (int i = 0; i < 5; ++i)
        if (!c[c.Check1[std::size_t(i)]].checked) {
            s.lineSlot = i + 1;
            return;
        }
}

void LineTool::switchOff() {
    window::Controls& c = f_.controls();
    if (f_.state().lineDragging == 1) keepStretchedLine();
    for (auto id : c.Option2) c.setEnabled(id, false);
    f_.state().lineMode = 0;
    c.setBold(c.Command5, false);
}

void LineTool::Command5Click() {
    WindowState& s = f_.state();
    window::Controls& c = f_.controls();
    if (s.lineMode != 0) {
        tools_.useNone();
        return;
    }
    findFreeSlot();
    if (s.lineSlot == 0) return;  // all five slots used: the tool stays off
    tools_.use(*this);            // the memo pen, or a drag, goes off
    for (auto id : c.Option2) c.setEnabled(id, true);
    c.select(c.Option2[3]);  // black; runs Option2Click(3) unless already selected
    s.lineMode = 1;
    c.setBold(c.Command5, true);
    c.setBold(c.Command3, false);
    f_.overlays().setShapeVisible(false);
    s.memoMode = 0;
}

void LineTool::Option2Click(int index) {
    f_.overlays().setShapeVisible(false);
    f_.state().lineColor = kLineColors[index];
}

void LineTool::Check1Click(int index) {
    const window::Controls& c = f_.controls();
    if (!c[c.Check1[std::size_t(index)]].checked) {
        window::Overlays& o = f_.overlays();
        const window::LineId l = f_.canvas().Line4[std::size_t(index)];
        o.setX1(l, kParkedX);
        o.setX2(l, kParkedX);
    }
}

void LineTool::press(float x, float y) {
    WindowState& s = f_.state();
    s.lineDragging = 1;
    window::Overlays& o = f_.overlays();
    const window::LineId l = f_.canvas().Line4[std::size_t(int(s.lineSlot) - 1)];
    o.setColor(l, rgbOf(int(s.lineColor)));
    o.setStart(l, x, y);
    o.setEnd(l, x, y);
}

void LineTool::move(float x, float y) {
    const WindowState& s = f_.state();
    if (s.lineDragging != 1) return;
    f_.overlays().setEnd(f_.canvas().Line4[std::size_t(int(s.lineSlot) - 1)], x, y);
}

void LineTool::release(float x, float y) {
    WindowState& s = f_.state();
    if (s.lineDragging != 1) return;
    f_.overlays().setEnd(f_.canvas().Line4[std::size_t(int(s.lineSlot) - 1)], x, y);
    keepStretchedLine();
    if (s.lineSlot == 0) Command5Click();  // no slot left: the tool switches itself off
}

// As a release where the pointer last took the line: when that used the
// last free slot, the tool goes off as after any release.
void LineTool::endGesture() {
    WindowState& s = f_.state();
    if (s.lineDragging != 1) return;
    keepStretchedLine();
    if (s.lineSlot == 0) Command5Click();
}

// The keyboard can switch the tool off in the middle of a stretch; the line
// stays where the pointer last took it, as if released there, so no later
// hover stretches it again.
void LineTool::keepStretchedLine() {
    WindowState& s = f_.state();
    window::Controls& c = f_.controls();
    c.setChecked(c.Check1[std::size_t(int(s.lineSlot) - 1)],
                 true);  // its handler does nothing for a ticked box
    s.lineDragging = 0;
    findFreeSlot();
}

}  // namespace tools
