// The core window behind the page: one window::Form1 and the exported
// functions the page's script calls. Records go out as JSON built from the
// core's own data; the bitmap goes out as RGBA bytes in WebAssembly memory,
// converted only where it changed.
#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/WebPlatform.h"
#include "window/Form1.h"

namespace {

struct App {
    web::WebPlatform platform;
    window::Form1 form{platform};
};

std::unique_ptr<App> app;
std::string out;  // the last JSON answer; valid until the next call
// RGBA bytes, a word a pixel. Left unfilled: kusabi_start converts the
// whole bitmap into it before the page reads any of it (filled with zeros
// first, the page's start paid for 2 MB written twice).
const std::unique_ptr<std::uint32_t[]> rgba(
    new std::uint32_t[std::size_t(window::kCanvasWidth) * window::kCanvasHeight]);
std::vector<int> rects;
std::vector<paint::Rect> merged;
std::vector<double> lines;
// Each control's visibility in the last record the page got; the changed
// controls the page has not had yet (flagged, and in the order of change).
std::vector<std::uint8_t> pageSees, held;
std::vector<window::ControlId> heldIds, sent;
int changedCount = 0;
double ring[5];
double mark[6];
// What each layer of lines held when the page last looked (grid, sides,
// straight lines), as the core keeps them, and the outline and the mark: the
// page draws again only the layers whose numbers changed, so that a move
// costs the same whatever else is shown.
struct LineSeen {
    double x1, y1, x2, y2;
    std::uint32_t rgb;
    int width;
    bool visible;
    bool operator==(const LineSeen&) const = default;
};
std::array<std::vector<LineSeen>, 3> linesSeen;
double ringSeen[5], markSeen[6];
bool seenNothing = true;
// Each letter's place, visibility and caption as the page last got them.
struct TextSeen {
    double left, top;
    bool visible;
    std::string caption;
};
std::vector<TextSeen> textsSeen;
std::vector<window::LineId> gridIds;
std::vector<double> textMoves;
std::string lastDescription;

// The whole text, a NUL in it too: a caption is not a C string.
void str(std::string_view s) {
    out += '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// JSON has no infinities: a coordinate that is not finite goes out as null.
void num(double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
}

void key(const char* k) {
    if (out.back() != '{') out += ',';
    str(k);
    out += ':';
}

void font(const window::FontSpec& f) {
    key("family");
    if (f.family)
        str(f.family);
    else
        out += "null";
    key("points");
    num(f.points);
    key("stretch");
    num(f.stretch);
}

void control(window::ControlId id) {
    const window::Control& c = app->form.controls()[id];
    const window::ControlSpec& s = *c.spec;
    static const char* const kinds[] = {"label", "button", "option", "check"};
    static const char* const fits[] = {"fixed", "left", "right"};
    out += '{';
    key("id");
    num(id);
    key("name");
    str(s.name);
    key("index");
    num(s.index);
    key("kind");
    str(kinds[int(s.kind)]);
    key("x");
    num(s.x);
    key("y");
    num(s.y);
    key("w");
    num(s.w);
    key("h");
    num(s.h);
    font(s.font);
    key("textRgb");
    num(s.textRgb);
    key("backRgb");
    num(s.backRgb);
    key("fit");
    str(fits[int(s.fit)]);
    key("caption");
    str(c.caption);
    key("visible");
    out += c.visible ? "true" : "false";
    key("enabled");
    out += c.enabled ? "true" : "false";
    key("checked");
    out += c.checked ? "true" : "false";
    key("bold");
    out += c.bold ? "true" : "false";
    key("description");
    str(c.description);
    out += '}';
}

void text(window::TextId id) {
    const window::TextOverlay& t = app->form.overlays().text(id);
    out += '{';
    key("id");
    num(id);
    key("name");
    str(t.name);
    key("index");
    num(t.index);
    key("left");
    num(t.left);
    key("top");
    num(t.top);
    key("shownLeft");
    num(window::shownPixel(t.left));
    key("shownTop");
    num(window::shownPixel(t.top));
    key("caption");
    str(t.caption);
    key("visible");
    out += t.visible ? "true" : "false";
    font(t.font);
    key("bold");
    out += t.font.bold ? "true" : "false";
    key("textRgb");
    num(t.textRgb);
    key("backRgb");
    num(t.backRgb);
    out += '}';
}

// The palette as the RGBA bytes the canvas takes, one word a colour.
const paint::Bitmap::ColourTable kRgbaPalette = [] {
    paint::Bitmap::ColourTable t{};
    for (int i = 0; i < paint::kPaletteSize; ++i) {
        const paint::Pixel p = paint::paletteColor(i);
        const std::uint8_t bytes[4] = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                                       0xFF};
        std::memcpy(&t[std::size_t(i)], bytes, 4);
    }
    return t;
}();

// The bitmap's palette indices of `r` into the RGBA picture.
void convert(const paint::Rect& r) {
    const paint::Bitmap& b = app->form.gamen();
    const auto w = std::size_t(b.width());
    b.expand(r, kRgbaPalette, rgba.get() + std::size_t(r.y0) * w + std::size_t(r.x0), w);
}

template <typename Ids, typename Each>
const char* list(const Ids& ids, Each each) {
    out = "[";
    for (auto id : ids) {
        if (out.size() > 1) out += ',';
        each(id);
    }
    out += ']';
    return out.c_str();
}

// Whether the lines `ids` differ from what the page last saw of them; what
// it saw is brought up to date.
template <typename Ids>
bool linesChanged(std::vector<LineSeen>& seen, const Ids& ids) {
    const window::Overlays& o = app->form.overlays();
    bool changed = false;
    std::size_t n = 0;
    for (const window::LineId id : ids) {
        const window::LineOverlay& l = o.line(id);
        const LineSeen now{l.x1, l.y1, l.x2, l.y2, l.rgb, l.width, l.visible};
        if (n == seen.size()) {
            seen.push_back(now);
            changed = true;
        } else if (!(seen[n] == now)) {
            seen[n] = now;
            changed = true;
        }
        ++n;
    }
    return changed;
}

}  // namespace

extern "C" {

// A fresh window in its start-up state. The whole bitmap is converted at
// once (the changed areas the page puts may take unchanged pixels with
// them), and the damage so far is spent: the page shows the start-up
// bitmap from the picture it was built with.
EMSCRIPTEN_KEEPALIVE void kusabi_start() {
    app.reset();
    app = std::make_unique<App>();
    app->form.gamen().takeDamage();
    app->form.overlays().takeDamage();
    app->form.overlays().takeTextChanges();
    app->form.controls().takeChanges();
    const window::Controls& cs = app->form.controls();
    pageSees.assign(cs.size(), 0);
    held.assign(cs.size(), 0);
    heldIds.clear();
    heldIds.reserve(cs.size());
    sent.reserve(cs.size());
    convert({0, 0, window::kCanvasWidth - 1, window::kCanvasHeight - 1});
    // The page shows the start-up as it was delivered: its letters are
    // these, and it draws every layer once before it asks what changed.
    const window::Overlays& o = app->form.overlays();
    gridIds.clear();
    for (std::size_t i = 0; i < o.lineCount(); ++i)
        if (o.line(window::LineId(i)).layer == window::Layer::Grid)
            gridIds.push_back(window::LineId(i));
    for (auto& seen : linesSeen) seen.clear();
    seenNothing = true;
    lastDescription.clear();
    textsSeen.clear();
    for (std::size_t i = 0; i < o.textCount(); ++i) {
        const window::TextOverlay& t = o.text(window::TextId(i));
        textsSeen.push_back({double(window::shownPixel(t.left)), double(window::shownPixel(t.top)),
                             t.visible, t.caption});
    }
    textMoves.reserve(5 * o.textCount());
}

EMSCRIPTEN_KEEPALIVE const char* kusabi_window() {
    out = "{";
    key("caption");
    str(window::Form1::kCaption);
    key("width");
    num(window::kClientWidth);
    key("height");
    num(window::kClientHeight);
    key("panelRgb");
    num(window::kPanelGreen);
    key("canvasLeft");
    num(window::kCanvasLeft);
    key("canvasTop");
    num(window::kCanvasTop);
    key("canvasBorder");
    num(window::kCanvasBorder);
    key("canvasWidth");
    num(window::kCanvasWidth);
    key("canvasHeight");
    num(window::kCanvasHeight);
    key("valueMinLeft");
    num(window::kValueMinLeft);
    key("canvasBefore");
    num(app->form.controls().canvasBefore());
    out += '}';
    return out.c_str();
}

// Every control record, in reading order: the page lays them out in it, so
// Tab and a screen reader follow it.
// The page shows every record it gets.
EMSCRIPTEN_KEEPALIVE const char* kusabi_controls() {
    const window::Controls& cs = app->form.controls();
    for (std::size_t i = 0; i < cs.size(); ++i) pageSees[i] = cs[window::ControlId(i)].visible;
    return list(cs.readingOrder(), control);
}

// The controls changed since the last call, but for those the page has
// hidden and that stay hidden: the angle values change on every move of a
// drag while the panel hides them, and each record is JSON to build and
// read. A held control goes out once it is shown, as it is then. Null when
// none goes out, so that the page has nothing to read.
EMSCRIPTEN_KEEPALIVE const char* kusabi_control_changes() {
    const window::Controls& cs = app->form.controls();
    const std::vector<window::ControlId>& changes = app->form.controls().takeChanges();
    changedCount = int(changes.size());
    for (const window::ControlId id : changes) {
        if (held[std::size_t(id)]) continue;
        held[std::size_t(id)] = 1;
        heldIds.push_back(id);
    }
    sent.clear();
    std::size_t kept = 0;
    for (const window::ControlId id : heldIds) {
        const bool visible = cs[id].visible;
        if (!visible && !pageSees[std::size_t(id)]) {
            heldIds[kept++] = id;
            continue;
        }
        held[std::size_t(id)] = 0;
        pageSees[std::size_t(id)] = visible;
        sent.push_back(id);
    }
    heldIds.resize(kept);
    if (sent.empty()) return nullptr;
    return list(sent, control);
}

// How many controls the last kusabi_control_changes() found changed, those
// held back too: the figure's description may have changed with them.
EMSCRIPTEN_KEEPALIVE int kusabi_controls_changed() {
    return changedCount;
}

// One control's record as the core has it now, for a test to compare
// with: the page may not have had it (a hidden control's changes wait).
EMSCRIPTEN_KEEPALIVE const char* kusabi_control(int id) {
    if (id < 0 || std::size_t(id) >= app->form.controls().size()) return "null";
    out.clear();
    control(window::ControlId(id));
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kusabi_texts() {
    std::vector<window::TextId> all(app->form.overlays().textCount());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = window::TextId(i);
    return list(all, text);
}

// The letters changed since the last call that show otherwise now, five
// numbers each at kusabi_text_moves_at(): id, left and top as shown (whole
// CSS pixels from the canvas's corner), shown (0 or 1), and 1 if the
// caption changed (kusabi_text_caption() has it). Numbers in memory, not
// JSON: a drag moves a letter on every move.
EMSCRIPTEN_KEEPALIVE int kusabi_text_moves() {
    window::Overlays& o = app->form.overlays();
    textMoves.clear();
    for (const window::TextId id : o.takeTextChanges()) {
        const window::TextOverlay& t = o.text(id);
        TextSeen& seen = textsSeen[std::size_t(id)];
        const double left = window::shownPixel(t.left), top = window::shownPixel(t.top);
        const bool caption = seen.caption != t.caption;
        if (left == seen.left && top == seen.top && t.visible == seen.visible && !caption) continue;
        if (caption) seen.caption = t.caption;
        seen.left = left;
        seen.top = top;
        seen.visible = t.visible;
        textMoves.insert(textMoves.end(),
                         {double(id), left, top, t.visible ? 1.0 : 0.0, caption ? 1.0 : 0.0});
    }
    return int(textMoves.size() / 5);
}

EMSCRIPTEN_KEEPALIVE const double* kusabi_text_moves_at() {
    return textMoves.data();
}

EMSCRIPTEN_KEEPALIVE const char* kusabi_text_caption(int id) {
    if (id < 0 || std::size_t(id) >= app->form.overlays().textCount()) return "";
    return app->form.overlays().text(window::TextId(id)).caption.c_str();
}

// The visible lines of one layer (0 the grid, 1 the figure's sides, 2 the
// straight lines) as the canvas draws them, in the order it draws them, each
// clipped to the canvas and a margin of 8 pixels: six numbers each, x1, y1,
// x2, y2, rgb, width, at kusabi_overlay_lines_at(). Numbers in memory, not
// JSON: the page reads them on every move.
EMSCRIPTEN_KEEPALIVE int kusabi_overlay_lines(int layer) {
    const window::Overlays& o = app->form.overlays();
    lines.clear();
    const auto add = [&](window::LineId id) {
        const window::LineOverlay& l = o.line(id);
        double area[4] = {-8, -8, window::kCanvasWidth + 8.0, window::kCanvasHeight + 8.0};
        double s[4];
        if (!l.visible || !window::Overlays::clip(l, area, s)) return;
        lines.insert(lines.end(), {s[0], s[1], s[2], s[3], double(l.rgb), double(l.width)});
    };
    if (layer == 0) {
        for (std::size_t i = 0; i < o.lineCount(); ++i)
            if (o.line(window::LineId(i)).layer == window::Layer::Grid) add(window::LineId(i));
    } else if (layer == 1) {
        for (window::LineId id : app->form.canvas().Line1) add(id);
    } else if (layer == 2) {
        for (window::LineId id : app->form.canvas().Line4) add(id);
    }
    return int(lines.size() / 6);
}

EMSCRIPTEN_KEEPALIVE const double* kusabi_overlay_lines_at() {
    return lines.data();
}

// The eraser outline: shown (0 or 1), its box's left and top, its diameter
// in canvas pixels and its colour.
EMSCRIPTEN_KEEPALIVE const double* kusabi_overlay_ring() {
    const window::Ring r = app->form.overlays().ring();
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    ring[0] = r.shown ? 1 : 0;
    ring[1] = finite(r.left);
    ring[2] = finite(r.top);
    ring[3] = r.diameter;
    ring[4] = double(app->form.overlays().shape().rgb);
    return ring;
}

// The keyboard's focus mark around the chosen vertex: shown (0 or 1), its
// box's left and top and its size in canvas pixels, its colour and its
// halo's.
EMSCRIPTEN_KEEPALIVE const double* kusabi_overlay_mark() {
    const window::FocusMark& m = app->form.overlays().focusMark();
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    mark[0] = m.shown ? 1 : 0;
    mark[1] = finite(m.left);
    mark[2] = finite(m.top);
    mark[3] = m.size;
    mark[4] = double(m.rgb);
    mark[5] = double(m.haloRgb);
    return mark;
}

// Which layers changed since the last call, as bits: 1 the grid, 2 the
// sides, 4 the straight lines, 8 the focus mark, 16 the eraser outline; all
// of them on the first call after a start. Told from the core's own numbers
// (a layer's lines compared with what they were), so that a move asks the
// page to read and draw only the layer it changed.
EMSCRIPTEN_KEEPALIVE int kusabi_overlay_changes() {
    app->form.overlays().takeDamage();
    int bits = 0;
    if (linesChanged(linesSeen[0], gridIds)) bits |= 1;
    if (linesChanged(linesSeen[1], app->form.canvas().Line1)) bits |= 2;
    if (linesChanged(linesSeen[2], app->form.canvas().Line4)) bits |= 4;
    kusabi_overlay_mark();
    if (std::memcmp(mark, markSeen, sizeof mark) != 0) {
        std::memcpy(markSeen, mark, sizeof mark);
        bits |= 8;
    }
    kusabi_overlay_ring();
    if (std::memcmp(ring, ringSeen, sizeof ring) != 0) {
        std::memcpy(ringSeen, ring, sizeof ring);
        bits |= 16;
    }
    if (seenNothing) {
        seenNothing = false;
        bits = 31;
    }
    return bits;
}

// The bitmap's changed areas since the last call, as rectangles x0, y0, x1,
// y1 (inclusive) at kusabi_damage_rects(); their pixels are copied into the
// RGBA picture at kusabi_rgba() first. Neighbouring areas go out as one
// where that shows few unchanged pixels: each rectangle is a call of the
// canvas's, dearer than some thousands of pixels more (the picture is the
// bitmap's everywhere, so the unchanged ones show as they are).
EMSCRIPTEN_KEEPALIVE int kusabi_bitmap_damage() {
    constexpr long kSpare = 64 * 64;
    const auto area = [](const paint::Rect& r) {
        return long(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
    };
    merged.clear();
    for (const paint::Rect& r : app->form.gamen().takeDamage()) {
        if (r.empty()) continue;
        convert(r);
        merged.push_back(r);
    }
    // Many areas (a clear after a long stroke, a print's picture) go out as
    // their one box: pairing them all would take longer than the upload.
    constexpr std::size_t kPairedAtMost = 64;
    if (merged.size() > kPairedAtMost) {
        paint::Rect box;
        for (const paint::Rect& r : merged) box.unite(r);
        merged.assign(1, box);
    }
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                paint::Rect u = merged[i];
                u.unite(merged[j]);
                if (area(u) > area(merged[i]) + area(merged[j]) + kSpare) continue;
                merged[i] = u;
                merged[j] = merged.back();
                merged.pop_back();
                again = true;
                --j;
            }
        }
    }
    rects.clear();
    for (const paint::Rect& r : merged) rects.insert(rects.end(), {r.x0, r.y0, r.x1, r.y1});
    return int(rects.size() / 4);
}

EMSCRIPTEN_KEEPALIVE const int* kusabi_damage_rects() {
    return rects.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kusabi_rgba() {
    return reinterpret_cast<const std::uint8_t*>(rgba.get());
}

// One raw pointer event on the canvas: action 0 down, 1 move, 2 up,
// 3 cancel; kind 0 mouse, 1 touch, 2 pen, 3 the pen's eraser end; the
// button that changed and the buttons held as bits (1 primary, 2 secondary,
// 4 auxiliary, 8 back, 16 forward); canvas pixels, fractions allowed.
// Answers 1 while this pointer works the canvas, for the page to capture it.
EMSCRIPTEN_KEEPALIVE int kusabi_pointer(int action, int id, int kind, int button, int buttons,
                                        double x, double y) {
    if (action < 0 || action > 3 || kind < 0 || kind > 3) return 0;
    window::Input& in = app->form.input();
    in.pointer(
        {window::PointerAction(action), id, window::PointerKind(kind), button, buttons, x, y});
    return in.works(id, window::PointerKind(kind)) ? 1 : 0;
}

// A key on a focused control: 0 Space, 1 Enter, 2 to 5 the arrow keys
// (left, right, up, down), 6 any other.
// Whether the window takes a key (the numbers of window::Key, 6 any other)
// with these KeyModifier bits, on a control (0) or on the canvas (1): the
// page keeps such a key from the browser and passes it on.
EMSCRIPTEN_KEEPALIVE int kusabi_takes_key(int key, int modifiers, int onCanvas) {
    if (key < 0 || key > 8) return 0;
    return window::Input::takesKey(window::Key(key), modifiers, onCanvas != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kusabi_key(int id, int key, int down, int repeat) {
    if (key < 0 || key > 6) return;
    if (down)
        app->form.input().keyDown(id, window::Key(key), repeat != 0);
    else
        app->form.input().keyUp(id, window::Key(key));
}

// A key on the focused canvas: the numbers of kusabi_key, 7 A and 8 D.
EMSCRIPTEN_KEEPALIVE void kusabi_canvas_key(int key, int down, int shift, int repeat) {
    if (key < 0 || key > 8) return;
    if (down)
        app->form.input().canvasKeyDown(window::Key(key), shift != 0, repeat != 0);
    else
        app->form.input().canvasKeyUp(window::Key(key));
}

EMSCRIPTEN_KEEPALIVE void kusabi_canvas_focus(int focused) {
    app->form.input().canvasFocus(focused != 0);
}

// The figure in words, for the canvas's accessible description.
EMSCRIPTEN_KEEPALIVE const char* kusabi_description() {
    out = app->form.figureDescription();
    return out.c_str();
}

// The same if it changed since this was last asked (after a start, the
// first time), else null: the page asks on every move of a drag, and the
// words rarely change with one.
EMSCRIPTEN_KEEPALIVE const char* kusabi_description_changes() {
    out = app->form.figureDescription();
    if (out == lastDescription) return nullptr;
    lastDescription = out;
    return out.c_str();
}

// What to announce since the last call, as a JSON list of strings; null
// when there is nothing (nearly every frame).
EMSCRIPTEN_KEEPALIVE const char* kusabi_announcements() {
    const std::vector<std::string>& said = app->form.takeAnnouncements();
    if (said.empty()) return nullptr;
    return list(said, [](const std::string& t) { str(t); });
}

EMSCRIPTEN_KEEPALIVE void kusabi_activate(int id) {
    app->form.input().click(id);
}

EMSCRIPTEN_KEEPALIVE void kusabi_set_checked(int id, int checked) {
    app->form.input().setChecked(id, checked != 0);
}

// The page shows a question (1) or it was answered or closed (0).
EMSCRIPTEN_KEEPALIVE void kusabi_question(int open) {
    if (open)
        app->form.input().questionOpened();
    else
        app->form.input().questionAnswered();
}

// The name's UTF-8 bytes, `length` of them: a NUL typed or pasted into the
// field is part of the answer, not its end.
EMSCRIPTEN_KEEPALIVE void kusabi_answer_name(const char* name, int length) {
    app->platform.answerName(name && length > 0 ? std::string(name, std::size_t(length)) : "");
}

EMSCRIPTEN_KEEPALIVE void kusabi_printed() {
    app->platform.printed();
}

EMSCRIPTEN_KEEPALIVE void kusabi_answer_pdf(int wanted) {
    app->platform.answerPdf(wanted != 0);
}

EMSCRIPTEN_KEEPALIVE const char* kusabi_state() {
    const WindowState& s = app->form.state();
    out = "{\"A\":{";
    key("x");
    num(s.A.x);
    key("y");
    num(s.A.y);
    out += "},\"D\":{";
    key("x");
    num(s.D.x);
    key("y");
    num(s.D.y);
    out += '}';
    key("memoMode");
    num(s.memoMode);
    key("lineMode");
    num(s.lineMode);
    key("lineSlot");
    num(s.lineSlot);
    key("dragTarget");
    num(s.dragTarget);
    key("gridOn");
    num(s.gridOn);
    key("angleShown");
    num(s.angleShown);
    key("penDown");
    num(s.penDown);
    key("lineDragging");
    num(s.lineDragging);
    key("printing");
    out += app->form.printCommand().isPrinting() ? "true" : "false";
    out += '}';
    return out.c_str();
}

// The bitmap's pixel as 0xRRGGBB; 0 outside.
EMSCRIPTEN_KEEPALIVE unsigned kusabi_pixel(int x, int y) {
    return app->form.gamen().pixel(x, y) & 0xFFFFFFu;
}

}  // extern "C"
