#include "window/Overlays.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace window {
namespace {

// A little beyond the drawable area: a wide line's cap may reach into it.
double kPaintArea[4] = {-8, -8, kCanvasWidth + 8, kCanvasHeight + 8};

}  // namespace

// Liang-Barsky. End points millions of pixels away are common here (a
// straight line or a dragged side), and no rasteriser copes well with them.
bool Overlays::clip(const LineOverlay& l, double area[4], double out[4]) {
    double x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    // Ends near the largest doubles overflow their difference (and then the
    // points come out NaN): such a line is clipped at half scale, exactly.
    double r[4] = {area[0], area[1], area[2], area[3]};
    double scale = 1;
    if (!std::isfinite(x2 - x1) || !std::isfinite(y2 - y1)) {
        scale = 0.5;
        for (double* v : {&x1, &y1, &x2, &y2, &r[0], &r[1], &r[2], &r[3]}) *v *= scale;
    }
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r[0], r[2] - x1, y1 - r[1], r[3] - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // With end points 1e30 and more away, x1 + t * dx cancels and can miss
    // the area by far; the true points lie inside it, so they are kept there.
    auto inX = [&](double v) { return std::clamp(v, r[0], r[2]); };
    auto inY = [&](double v) { return std::clamp(v, r[1], r[3]); };
    out[0] = inX(x1 + t0 * dx) / scale;
    out[1] = inY(y1 + t0 * dy) / scale;
    out[2] = inX(x1 + t1 * dx) / scale;
    out[3] = inY(y1 + t1 * dy) / scale;
    return true;
}

Overlays::Overlays() {
    lines_.reserve(80);
    texts_.reserve(8);
    damage_.reserve(kMaxDamage);
    taken_.reserve(kMaxDamage);
    textChanges_.reserve(8);
    textTaken_.reserve(8);
}

LineId Overlays::addLine(Layer layer, std::uint32_t rgb, int width, bool visible) {
    lines_.push_back(LineOverlay{0, 0, 0, 0, rgb, width, visible, layer});
    const LineId id = LineId(lines_.size() - 1);
    damageLine(lines_.back());
    return id;
}

// A long slanted side moved by a pixel changes a thin band along it, not its
// bounding box: it is recorded as short pieces. A level or upright line (the
// grid) is its own thin box.
void Overlays::damageLine(const LineOverlay& l) {
    double s[4];
    if (!l.visible || !clip(l, kPaintArea, s)) return;
    constexpr double kPiece = 32;
    const double dx = s[2] - s[0], dy = s[3] - s[1];
    const bool straight = dx == 0 || dy == 0;
    // Not std::hypot: the C libraries round it differently, and the pieces
    // must be the same on every platform. The clipped ends keep it small.
    const int pieces =
        straight ? 1 : std::max(1, int(std::ceil(std::sqrt(dx * dx + dy * dy) / kPiece)));
    const int pad = l.width / 2 + 2;
    for (int i = 0; i < pieces; ++i) {
        const double ax = s[0] + dx * i / pieces, ay = s[1] + dy * i / pieces;
        const double bx = s[0] + dx * (i + 1) / pieces, by = s[1] + dy * (i + 1) / pieces;
        const int x0 = int(std::floor(std::min(ax, bx))), y0 = int(std::floor(std::min(ay, by)));
        const int x1 = std::max(int(std::ceil(std::max(ax, bx))) - 1, x0);
        const int y1 = std::max(int(std::ceil(std::max(ay, by))) - 1, y0);
        addDamage(paint::Rect{x0 - pad, y0 - pad, x1 + pad, y1 + pad});
    }
}

void Overlays::setStart(LineId id, double x, double y) {
    LineOverlay& l = lines_[std::size_t(id)];
    if (l.x1 == x && l.y1 == y) return;
    damageLine(l);
    l.x1 = x;
    l.y1 = y;
    damageLine(l);
}

void Overlays::setEnd(LineId id, double x, double y) {
    LineOverlay& l = lines_[std::size_t(id)];
    if (l.x2 == x && l.y2 == y) return;
    damageLine(l);
    l.x2 = x;
    l.y2 = y;
    damageLine(l);
}

void Overlays::setColor(LineId id, std::uint32_t rgb) {
    LineOverlay& l = lines_[std::size_t(id)];
    if (l.rgb == rgb) return;
    l.rgb = rgb;
    damageLine(l);
}

void Overlays::setVisible(LineId id, bool v) {
    LineOverlay& l = lines_[std::size_t(id)];
    if (l.visible == v) return;
    damageLine(l);
    l.visible = v;
    damageLine(l);
}

Ring Overlays::ring() const {
    const ShapeOverlay& s = shape_;
    Ring r;
    r.diameter = std::min(s.width, s.height);
    const bool near = std::isfinite(s.left) && std::isfinite(s.top) && s.left < kCanvasWidth + 8 &&
                      s.top < kCanvasHeight + 8 && s.left + s.width > -8 && s.top + s.height > -8;
    r.shown = s.visible && near && r.diameter >= 1;
    // The box is centred on the pointer's pixel, the square (x, y) to
    // (x + 1, y + 1).
    r.left = s.left + (s.width - r.diameter + 1) / 2.0;
    r.top = s.top + (s.height - r.diameter + 1) / 2.0;
    return r;
}

void Overlays::damageShape() {
    const ShapeOverlay& s = shape_;
    if (!s.visible || !std::isfinite(s.left) || !std::isfinite(s.top)) return;
    if (s.left > kCanvasWidth + 8 || s.top > kCanvasHeight + 8 || s.left + s.width < -8 ||
        s.top + s.height < -8)
        return;
    const int x0 = int(std::floor(s.left)) - 2, y0 = int(std::floor(s.top)) - 2;
    addDamage(paint::Rect{x0, y0, x0 + s.width + 3, y0 + s.height + 3});
}

void Overlays::setShapeLeft(double v) {
    if (v == shape_.left) return;
    damageShape();
    shape_.left = v;
    damageShape();
}

void Overlays::setShapeTop(double v) {
    if (v == shape_.top) return;
    damageShape();
    shape_.top = v;
    damageShape();
}

void Overlays::setShapeWidth(int w) {
    if (w == shape_.width) return;
    damageShape();
    shape_.width = w;
    damageShape();
}

void Overlays::setShapeVisible(bool v) {
    if (v == shape_.visible) return;
    damageShape();
    shape_.visible = v;
    damageShape();
}

void Overlays::damageMark() {
    if (!mark_.shown) return;
    const int x0 = int(mark_.left), y0 = int(mark_.top);
    addDamage(paint::Rect{x0 - 1, y0 - 1, x0 + mark_.size, y0 + mark_.size});
}

void Overlays::setFocusMark(bool shown, double x, double y) {
    const bool near = std::isfinite(x) && std::isfinite(y) && x > -8 - FocusMark::kHalf &&
                      y > -8 - FocusMark::kHalf && x < kCanvasWidth + 8 + FocusMark::kHalf &&
                      y < kCanvasHeight + 8 + FocusMark::kHalf;
    FocusMark next = mark_;
    next.shown = shown && near;
    next.size = 2 * FocusMark::kHalf + 1;
    next.left = next.shown ? std::floor(x) - FocusMark::kHalf : 0;
    next.top = next.shown ? std::floor(y) - FocusMark::kHalf : 0;
    if (next.shown == mark_.shown && next.left == mark_.left && next.top == mark_.top) return;
    damageMark();
    mark_ = next;
    damageMark();
}

TextId Overlays::addText(const char* name, int index, const std::string& caption, FontSpec font) {
    TextOverlay t;
    t.name = name;
    t.index = index;
    t.caption = caption;
    t.font = font;
    texts_.push_back(t);
    textPending_.push_back(0);
    const TextId id = TextId(texts_.size() - 1);
    textTouched(id);
    return id;
}

void Overlays::textTouched(TextId id) {
    if (textPending_[std::size_t(id)]) return;
    textPending_[std::size_t(id)] = 1;
    textChanges_.push_back(id);
}

void Overlays::placeText(TextId id, double left, double top) {
    TextOverlay& t = texts_[std::size_t(id)];
    if (t.left == left && t.top == top) return;
    t.left = left;
    t.top = top;
    textTouched(id);
}

void Overlays::setTextCaption(TextId id, const std::string& caption) {
    TextOverlay& t = texts_[std::size_t(id)];
    if (t.caption == caption) return;
    t.caption = caption;
    textTouched(id);
}

void Overlays::setTextVisible(TextId id, bool v) {
    TextOverlay& t = texts_[std::size_t(id)];
    if (t.visible == v) return;
    t.visible = v;
    textTouched(id);
}

// Kept short: when no shell looks for a long time (a test, the fuzzer) the
// list becomes the whole canvas instead of growing.
void Overlays::addDamage(const paint::Rect& r) {
    if (wholeCanvas_) return;
    if (damage_.size() < kMaxDamage) {
        damage_.push_back(r);
        return;
    }
    damage_.clear();
    damage_.push_back(paint::Rect{-8, -8, kCanvasWidth + 8, kCanvasHeight + 8});
    wholeCanvas_ = true;
}

const std::vector<paint::Rect>& Overlays::takeDamage() {
    wholeCanvas_ = false;
    taken_.clear();
    std::swap(damage_, taken_);
    return taken_;
}

const std::vector<TextId>& Overlays::takeTextChanges() {
    textTaken_.clear();
    std::swap(textChanges_, textTaken_);
    for (TextId id : textTaken_) textPending_[std::size_t(id)] = 0;
    return textTaken_;
}

}  // namespace window
