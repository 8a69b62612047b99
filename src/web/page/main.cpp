// Writes the page at build time: the shell (shell.html) with the window as
// a native core starts it written into it, so that the browser paints the
// whole window, captions, figure and all, before any script runs; and the
// WebAssembly and its script, which the page starts after that first frame
// and which then adopts the elements written here. Those two are delivered
// compressed (zlib, as base64): the browser's parser reads a third of the
// bytes, and inflates them with DecompressionStream, or with the page's own
// inflate (INFLATE.js) where it has none.
//
// usage: kusabi-page SHELL.html CORE.js CORE.wasm INFLATE.js OUT.html
//
// The elements are the ones the page's script would make from the core's
// records (same ids, classes, styles, captions, states and accessible
// names), the bitmap a PNG data: URI of its pixels, the overlay lines an
// SVG drawn as the page's canvases draw them. A start-up state this program
// cannot write (an eraser ring, a focus mark, a value to fit) fails the
// build rather than show something the core would not.
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "window/Form1.h"
#include "window/Input.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "kusabi-page: " << why << '\n';
    std::exit(1);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Text and attribute values alike.
std::string esc(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Numbers as the script writes them (the shortest text that reads back).
std::string num(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string hex(long rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06lx", rgb & 0xFFFFFF);
    return buf;
}

double px(double points) {
    return points * 96 / 72;
}

// The layout names Windows faces; the style sheet's stacks follow each with
// the faces a school device has.
std::string face(const char* family) {
    return family && std::string_view(family).find("明朝") != std::string_view::npos
               ? "var(--mincho)"
               : "var(--gothic)";
}

std::string elementId(const char* name, int index) {
    return index < 0 ? std::string(name) : std::string(name) + '_' + std::to_string(index);
}

std::string control(const window::Form1& form, window::ControlId id) {
    const window::Control& c = form.controls()[id];
    const window::ControlSpec& s = *c.spec;
    const bool label = s.kind == window::ControlKind::Label;
    const bool button = s.kind == window::ControlKind::Button;
    if (label && s.fit == window::Fit::KeepRight && c.visible)
        fail(std::string("a value to fit shows at start-up: ") + s.name);
    std::string cls = label ? "label" : "";
    if (label && s.fit == window::Fit::KeepRight) cls += " right";
    cls += cls.empty() ? "c" : " c";
    if (!c.enabled) cls += " disabled";
    std::string style = "left:" + num(s.x) + "px;top:" + num(s.y) + "px;";
    if (!label || s.fit == window::Fit::Fixed)
        style += "width:" + num(s.w) + "px;height:" + num(s.h) + "px;";
    style += "font:" + (s.font.family ? num(px(s.font.points)) : std::string("12")) + "px " +
             face(s.font.family) + ';';
    if (label) style += "line-height:1;";
    if (!button) {
        if (s.textRgb >= 0) style += "color:" + hex(s.textRgb) + ';';
        style += "background:" + hex(s.backRgb >= 0 ? s.backRgb : window::kPanelGreen) + ';';
    }
    style += std::string("font-weight:") + (c.bold ? "bold" : "normal");
    const std::string common = " id=\"" + esc(elementId(s.name, s.index)) + "\" class=\"" + cls +
                               "\" style=\"" + esc(style) + "\"" + (c.visible ? "" : " hidden");
    if (button)
        return "<button type=\"button\"" + common + (c.enabled ? "" : " disabled") + ">" +
               esc(c.caption) + "</button>";
    if (label) return "<div" + common + "><span>" + esc(c.caption) + "</span></div>";
    const bool option = s.kind == window::ControlKind::Option;
    std::string input = std::string("<input type=\"") + (option ? "radio" : "checkbox") + '"';
    if (option) input += " name=\"" + esc(elementId(s.name, s.index)) + '"';
    if (!c.description.empty()) input += " aria-description=\"" + esc(c.description) + '"';
    if (!c.enabled) input += " disabled";
    if (c.checked) input += " checked";
    return "<label" + common + ">" + input + "><span>" + esc(c.caption) + "</span></label>";
}

std::string base64(std::string_view bytes) {
    static const char* const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                       std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        out += {digits[n >> 18], digits[n >> 12 & 63], digits[n >> 6 & 63], digits[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        const auto n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        out += {digits[n >> 18], digits[n >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const auto n = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                       std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += {digits[n >> 18], digits[n >> 12 & 63], digits[n >> 6 & 63], '='};
    }
    return out;
}

// zlib's format: a PNG's image data, and what every DecompressionStream
// takes as "deflate".
std::string deflated(const std::string& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string z(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9) != Z_OK)
        fail("cannot compress the page's data");
    z.resize(size);
    return z;
}

void chunk(std::string& png, const char* type, const std::string& data) {
    const auto be = [&](std::uint32_t v) {
        png += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    be(std::uint32_t(data.size()));
    const std::string body = type + data;
    png += body;
    be(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// The bitmap's pixels exactly, as an indexed PNG of the palette colours it
// shows, in the order met. No colour space chunk: the browser takes it as
// sRGB, as it does the canvas.
std::string png(const paint::Bitmap& b) {
    const int w = b.width(), h = b.height();
    std::vector<std::uint32_t> palette;
    std::string raw;
    raw.reserve(std::size_t(w + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = b.pixel(x, y) & 0xFFFFFF;
            std::size_t i = 0;
            while (i < palette.size() && palette[i] != p) ++i;
            if (i == palette.size()) palette.push_back(p);
            raw += char(i);
        }
    }
    if (palette.size() > 256) fail("the bitmap holds more colours than an indexed picture");
    const std::string z = deflated(raw);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    for (const std::uint32_t v : {std::uint32_t(w), std::uint32_t(h)})
        ihdr += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    ihdr += {8, 3, 0, 0, 0};
    chunk(out, "IHDR", ihdr);
    std::string plte;
    for (const std::uint32_t p : palette) plte += {char(p >> 16), char(p >> 8), char(p)};
    chunk(out, "PLTE", plte);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

// The visible overlay lines of all layers, bottom first, clipped as the page
// gets them, drawn as its canvases draw them: a level or upright 1-pixel
// line as whole pixels, any other stroked on its pen's pixel centres.
std::string lines(const window::Form1& form) {
    const window::Overlays& o = form.overlays();
    std::vector<window::LineId> ids;
    for (std::size_t i = 0; i < o.lineCount(); ++i)
        if (o.line(window::LineId(i)).layer == window::Layer::Grid)
            ids.push_back(window::LineId(i));
    for (const window::LineId id : form.canvas().Line1) ids.push_back(id);
    for (const window::LineId id : form.canvas().Line4) ids.push_back(id);
    std::string rects, strokes;
    for (const window::LineId id : ids) {
        const window::LineOverlay& l = o.line(id);
        double area[4] = {-8, -8, window::kCanvasWidth + 8.0, window::kCanvasHeight + 8.0};
        double s[4];
        if (!l.visible || !window::Overlays::clip(l, area, s)) continue;
        const double x1 = std::min(s[0], s[2]), y1 = std::min(s[1], s[3]);
        const double x2 = std::max(s[0], s[2]), y2 = std::max(s[1], s[3]);
        if (l.width == 1 && (x1 == x2 || y1 == y2)) {
            rects += "<rect x=\"" + num(x1) + "\" y=\"" + num(y1) + "\" width=\"" +
                     num(x2 - x1 + 1) + "\" height=\"" + num(y2 - y1 + 1) + "\" fill=\"" +
                     hex(l.rgb) + "\"/>";
            continue;
        }
        const double d = l.width % 2 ? 0.5 : 0;
        strokes += "<line x1=\"" + num(s[0] + d) + "\" y1=\"" + num(s[1] + d) + "\" x2=\"" +
                   num(s[2] + d) + "\" y2=\"" + num(s[3] + d) + "\" stroke=\"" + hex(l.rgb) +
                   "\" stroke-width=\"" + num(l.width) + "\" stroke-linecap=\"" +
                   (l.width > 1 ? "round" : "butt") + "\"/>";
    }
    if (rects.empty() && strokes.empty()) return "";
    // The canvases draw the level and upright lines first, then the rest.
    return "<svg id=\"startLines\" aria-hidden=\"true\" width=\"802\" height=\"626\" viewBox=\"0 "
           "0 " +
           num(window::kCanvasWidth) + ' ' + num(window::kCanvasHeight) + "\">" +
           (rects.empty() ? "" : "<g shape-rendering=\"crispEdges\">" + rects + "</g>") + strokes +
           "</svg>";
}

std::string text(const window::Form1& form, window::TextId id) {
    const window::TextOverlay& t = form.overlays().text(id);
    const std::string style = std::string("font:") + (t.font.bold ? "bold " : "") +
                              num(px(t.font.points)) + "px/1 " + face(t.font.family) +
                              ";color:" + hex(t.textRgb) + ";background:" + hex(t.backRgb);
    // Placed by a box of its own, as the script moves it.
    const std::string place = "transform:translate(" + num(window::shownPixel(t.left)) + "px," +
                              num(window::shownPixel(t.top)) + "px)";
    return "<div class=\"at\" style=\"" + place + "\"><div class=\"text\" id=\"" +
           esc(elementId(t.name, t.index)) + "\" style=\"" + esc(style) + "\"" +
           (t.visible ? "" : " hidden") + ">" + esc(t.caption) + "</div></div>";
}

// Which keys the window takes, for the page to keep them from the browser
// before its core runs: one digit for each key (window::Key, 6 any other),
// modifier bits 0-15 and place (a control, the canvas).
std::string takenKeys() {
    std::string out;
    for (int onCanvas = 0; onCanvas < 2; ++onCanvas)
        for (int key = 0; key <= 8; ++key)
            for (int m = 0; m < 16; ++m)
                out += window::Input::takesKey(window::Key(key), m, onCanvas != 0) ? '1' : '0';
    return out;
}

std::string windowHtml(window::Form1& form) {
    const window::Overlays& o = form.overlays();
    if (o.ring().shown) fail("the eraser ring shows at start-up");
    if (o.focusMark().shown) fail("the focus mark shows at start-up");
    const int border = window::kCanvasBorder;
    const std::string canvasStyle =
        "width:" + num(window::kCanvasWidth) + "px;height:" + num(window::kCanvasHeight) + "px";
    std::string frame =
        "<div id=\"gamenFrame\" style=\"left:" + num(window::kCanvasLeft) +
        "px;top:" + num(window::kCanvasTop) + "px;border-width:" + num(border) +
        "px;width:" + num(window::kCanvasWidth + 2 * border) +
        "px;height:" + num(window::kCanvasHeight + 2 * border) +
        "px\" tabindex=\"0\" role=\"application\" aria-label=\"作図面\" aria-description=\"" +
        esc(form.figureDescription()) + "\">";
    frame +=
        "<img id=\"startFigure\" alt=\"\" aria-hidden=\"true\" width=\"802\" height=\"626\" "
        "src=\"data:image/png;base64," +
        base64(png(form.gamen())) + "\">";
    frame += lines(form);
    const auto canvas = [&](const char* id, bool layer) {
        frame += std::string("<canvas id=\"") + id + '"' + (layer ? " class=\"layer\"" : "") +
                 " width=\"802\" height=\"626\" style=\"" + canvasStyle + "\"></canvas>";
    };
    canvas("gamen", false);
    for (const char* id : {"grid", "overlay", "lines", "mark", "ring"}) canvas(id, true);
    frame += "<div id=\"texts\" style=\"" + canvasStyle + "\">";
    for (std::size_t i = 0; i < o.textCount(); ++i) frame += text(form, window::TextId(i));
    frame += "</div></div>";

    std::string html = "<div id=\"window\" style=\"width:" + num(window::kClientWidth) +
                       "px;height:" + num(window::kClientHeight) +
                       "px;background:" + hex(window::kPanelGreen) + "\" data-canvas-at=\"" +
                       num(window::kCanvasLeft + border) + ' ' + num(window::kCanvasTop + border) +
                       "\" data-keys=\"" + takenKeys() + "\">";
    const window::ControlId before = form.controls().canvasBefore();
    bool placed = false;
    for (const window::ControlId id : form.controls().readingOrder()) {
        if (id == before) {
            html += frame;
            placed = true;
        }
        html += control(form, id);
    }
    if (!placed) html += frame;
    return html + "</div>";
}

void replace(std::string& s, std::string_view mark, const std::string& with) {
    const auto at = s.find(mark);
    if (at == std::string::npos) fail("the shell has no " + std::string(mark));
    s.replace(at, mark.size(), with);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) fail("usage: kusabi-page SHELL.html CORE.js CORE.wasm INFLATE.js OUT.html");
    window::QuietPlatform platform;  // the start-up state asks no question
    window::Form1 form(platform);
    std::string page = readFile(argv[1]);
    const std::string inflate = readFile(argv[4]);
    // The inflate sits in a script element as it is.
    if (inflate.find("</script") != std::string::npos) fail("the inflate holds </script");
    replace(page, "{{{ TITLE }}}", esc(window::Form1::kCaption));
    replace(page, "{{{ WINDOW }}}", windowHtml(form));
    replace(page, "{{{ WASM }}}", base64(deflated(readFile(argv[3]))));
    replace(page, "{{{ SCRIPT }}}", base64(deflated(readFile(argv[2]))));
    replace(page, "{{{ INFLATE }}}", inflate);
    std::ofstream out(argv[5], std::ios::binary);
    out << page;
    if (!out.flush()) fail(std::string("cannot write ") + argv[5]);
    return 0;
}
