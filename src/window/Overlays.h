#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paint/Bitmap.h"
#include "window/Layout.h"

namespace window {

// The elements drawn above the bitmap of the canvas, in canvas pixels: the
// sides, the straight lines, the grid, the eraser outline, the letters and
// the name label. Plain records: a shell draws them. Every change of a line
// or of the outline records the canvas area it touched, before and after;
// a change of a text is listed, since only a shell knows its text's size.
enum class Layer { Grid, Figure };

struct LineOverlay {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t rgb = 0;  // 0xRRGGBB
    int width = 1;
    bool visible = true;
    Layer layer = Layer::Figure;
};

// The eraser outline: a circle whose diameter is the smaller side of its box.
struct ShapeOverlay {
    double left = 504, top = 424;
    int width = 33, height = 17;
    bool visible = true;
    std::uint32_t rgb = kGridGreyRgb;
};

// The eraser outline as it is drawn: a ring `diameter` pixels across whose
// square box starts at (left, top), centred, like the eraser's band, on the
// pixel under the pointer. Not shown when hidden or well off the canvas.
struct Ring {
    bool shown = false;
    double left = 0, top = 0;
    int diameter = 0;
};

// Where the keyboard is on the canvas: a square ring around the chosen
// vertex's pixel while the canvas has the focus, dark with a light halo
// inside and out, so it shows on white, on the sectors and on the sides.
// Drawn above the bitmap, never into it. `left`, `top` and `size` are the
// outer box in canvas pixels; from its edge inwards: one halo pixel, two
// dark, one halo.
struct FocusMark {
    bool shown = false;
    double left = 0, top = 0;
    int size = 0;
    std::uint32_t rgb = 0x000000;
    std::uint32_t haloRgb = 0xFFFFFF;
    static constexpr int kHalf = 12;  // from the vertex's pixel to the outer edge
    static constexpr int kRing = 4;   // halo, dark, dark, halo
};

struct TextOverlay {
    const char* name = "";
    int index = -1;
    double left = 0, top = 0;  // kept as given, far off the canvas too
    std::string caption;       // UTF-8, always shown as plain text
    bool visible = true;
    FontSpec font;
    int textRgb = 0x000000;
    int backRgb = kWhiteRgb;  // opaque
};

using LineId = int;
using TextId = int;

class Overlays {
public:
    Overlays();

    LineId addLine(Layer layer, std::uint32_t rgb, int width, bool visible);
    std::size_t lineCount() const { return lines_.size(); }
    const LineOverlay& line(LineId id) const { return lines_[std::size_t(id)]; }
    void setStart(LineId id, double x, double y);
    void setEnd(LineId id, double x, double y);
    void setX1(LineId id, double x) { setStart(id, x, line(id).y1); }
    void setX2(LineId id, double x) { setEnd(id, x, line(id).y2); }
    void setColor(LineId id, std::uint32_t rgb);
    void setVisible(LineId id, bool v);

    const ShapeOverlay& shape() const { return shape_; }
    Ring ring() const;
    void setShapeLeft(double v);
    void setShapeTop(double v);
    void setShapeWidth(int w);
    void setShapeVisible(bool v);

    const FocusMark& focusMark() const { return mark_; }
    // Shows the mark around the pixel under (x, y), or hides it; a vertex
    // far off the canvas has no mark on it.
    void setFocusMark(bool shown, double x, double y);

    TextId addText(const char* name, int index, const std::string& caption, FontSpec font);
    std::size_t textCount() const { return texts_.size(); }
    const TextOverlay& text(TextId id) const { return texts_[std::size_t(id)]; }
    void placeText(TextId id, double left, double top);
    void setTextCaption(TextId id, const std::string& caption);
    void setTextVisible(TextId id, bool v);

    // The canvas areas the lines and the outline changed since the last
    // call, as pixel rectangles; valid until the next call.
    const std::vector<paint::Rect>& takeDamage();
    // The texts changed since the last call, each once.
    const std::vector<TextId>& takeTextChanges();

    // The part of a line inside `area` (x0, y0, x1, y1), for drawing; false
    // if none. End points may be any number: they are clipped first.
    static bool clip(const LineOverlay& l, double area[4], double out[4]);

private:
    static constexpr std::size_t kMaxDamage = 1024;
    void addDamage(const paint::Rect& r);
    void damageLine(const LineOverlay& l);
    void damageShape();
    void damageMark();
    void textTouched(TextId id);

    std::vector<LineOverlay> lines_;
    ShapeOverlay shape_;
    FocusMark mark_;
    std::vector<TextOverlay> texts_;
    std::vector<paint::Rect> damage_, taken_;
    bool wholeCanvas_ = false;
    std::vector<std::uint8_t> textPending_;
    std::vector<TextId> textChanges_, textTaken_;
};

}  // namespace window
