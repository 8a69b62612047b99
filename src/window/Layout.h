#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace window {

// The layout names its faces by their Windows names; each shell maps them
// to Japanese faces of the same kind that its system has.
inline constexpr const char* kGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kMincho = "ＭＳ Ｐ明朝";

enum class ControlKind { Label, Button, Option, Check };

struct FontSpec {
    const char* family = nullptr;  // nullptr: the shell's default UI font
    double points = 0;
    bool bold = false;
    int stretch = 100;  // percent of the face's normal width
};

// How a label that sizes itself to its text keeps its place: by its left
// edge, or for a right-aligned value by its right edge (so the digits end
// beside the degree sign); a fixed one keeps its design size.
enum class Fit { Fixed, KeepLeft, KeepRight };

// One row of the window's layout, in window pixels.
struct ControlSpec {
    const char* name;
    int index;  // -1: not an element of a control array
    ControlKind kind;
    const char* caption;  // UTF-8
    int x, y, w, h;
    FontSpec font;
    int textRgb = -1;  // -1: the toolkit's default
    int backRgb = -1;  // -1: the window's panel green
    Fit fit = Fit::KeepLeft;
};

inline constexpr int kPanelGreen = 0xC0FFC0;
inline constexpr int kWhiteRgb = 0xFFFFFF;
inline constexpr int kGridGreyRgb = 0xC0C0C0;
inline constexpr int kClientWidth = 917;
inline constexpr int kClientHeight = 687;

// The canvas `gamen`: its frame on the window and its drawable area.
inline constexpr int kCanvasLeft = 8, kCanvasTop = 48, kCanvasBorder = 2;
inline constexpr int kCanvasWidth = 802, kCanvasHeight = 626;

// A right-aligned value grows leftwards no further than this, clear of the
// canvas frame.
inline constexpr int kValueMinLeft = 816;

// The whole pixel where a text on the canvas is shown. A letter that went
// far off with its vertex keeps its own place, but its widget need not
// follow it a million pixels away.
inline int shownPixel(double v) {
    return std::isfinite(v) ? int(std::clamp(std::floor(v), -1e5, 1e5)) : -100000;
}

// The controls placed directly on the window, in creation order.
const std::vector<ControlSpec>& form1Layout();

// The captions of the letters of A, B, C, D and their face.
inline constexpr const char* kLetters[4] = {"Ａ", "Ｂ", "Ｃ", "D"};
inline constexpr FontSpec kLetterFont{kMincho, 21.75, true};
inline constexpr FontSpec kNameLabelFont{kGothic, 12, false};

}  // namespace window
