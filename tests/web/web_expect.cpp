// The native core's answers for the browser tests: reads a session from
// standard input, one event or question a line, plays it on a core window
// and prints each answer as one JSON line. The browser tests play the same
// session on the page and compare, so every expected number of the figure
// comes from the core itself.
//
//   press X Y [B] | move X Y | release X Y [B]
//                                        canvas pixels; B the core's button code
//                                        (1 left, 2 right, 4 middle), left if left out
//   click NAME [INDEX]                   the learner's click on a control
//   answer TEXT                          the open prompt's answer, or the next
//                                        name the prompt gets
//   pointer ... | key ... | expect ...   a line of the input table
//                                        (tests/input/cases.txt); a failed
//                                        expectation ends the helper with 4
//   show                                 captions, vertices, state, controls, lines,
//                                        texts, the prompts asked
//   bitmap FILE                          the canvas bitmap as raw RGB bytes
//   layout                               the layout table, in reading order

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/input_table.h"
#include "window/Form1.h"

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

std::string controlId(const window::ControlSpec& row) {
    std::string id = row.name;
    if (row.index >= 0) {
        id += '_';
        id += std::to_string(row.index);
    }
    return id;
}

const char* kindName(window::ControlKind k) {
    switch (k) {
        case window::ControlKind::Label:
            return "label";
        case window::ControlKind::Button:
            return "button";
        case window::ControlKind::Option:
            return "option";
        case window::ControlKind::Check:
            return "check";
    }
    return "?";
}

std::string number(double v) {
    std::ostringstream o;
    o.precision(17);
    o << v;
    return o.str();
}

void show(window::Form1& f, const test_support::ScriptedPlatform& platform) {
    const WindowState& s = f.state();
    const window::Controls& c = f.controls();
    std::ostringstream o;
    o << "{\"captions\":[";
    for (std::size_t i = 0; i < 4; ++i) o << (i ? "," : "") << quoted(c[c.Label5[i]].caption);
    o << "],\"A\":[" << number(s.A.x) << "," << number(s.A.y) << "],\"D\":[" << number(s.D.x) << ","
      << number(s.D.y) << "],\"state\":{\"memoMode\":" << s.memoMode
      << ",\"lineMode\":" << s.lineMode << ",\"lineSlot\":" << s.lineSlot
      << ",\"dragTarget\":" << s.dragTarget << ",\"gridOn\":" << s.gridOn
      << ",\"angleShown\":" << s.angleShown << ",\"penDown\":" << s.penDown
      << ",\"lineDragging\":" << s.lineDragging << "},\"controls\":{";
    for (std::size_t i = 0; i < c.size(); ++i) {
        const window::Control& k = c[window::ControlId(i)];
        o << (i ? "," : "") << quoted(controlId(*k.spec)) << ":{\"caption\":" << quoted(k.caption)
          << ",\"visible\":" << k.visible << ",\"enabled\":" << k.enabled
          << ",\"checked\":" << k.checked << ",\"bold\":" << k.bold << "}";
    }
    // The straight lines as the overlay draws them; parked ones lie off the
    // drawable area.
    o << "},\"lines\":[";
    const window::CanvasIds& ids = f.canvas();
    for (std::size_t i = 0; i < ids.Line4.size(); ++i) {
        const window::LineOverlay& l = f.overlays().line(ids.Line4[i]);
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "%06x", unsigned(l.rgb));
        o << (i ? "," : "") << "{\"x1\":" << number(l.x1) << ",\"y1\":" << number(l.y1)
          << ",\"x2\":" << number(l.x2) << ",\"y2\":" << number(l.y2) << ",\"rgb\":\"" << rgb
          << "\",\"width\":" << l.width << ",\"visible\":" << l.visible << "}";
    }
    // The letters and the name label: where their box starts, in canvas pixels.
    o << "],\"texts\":{";
    for (std::size_t i = 0; i < 5; ++i) {
        const window::TextOverlay& t = f.overlays().text(i < 4 ? ids.Label2[i] : ids.Label7);
        o << (i ? "," : "") << quoted(i < 4 ? "Label2_" + std::to_string(i) : "Label7")
          << ":{\"left\":" << number(t.left) << ",\"top\":" << number(t.top)
          << ",\"caption\":" << quoted(t.caption) << ",\"visible\":" << t.visible << "}";
    }
    o << "},\"name\":" << quoted(f.overlays().text(ids.Label7).caption) << ",\"asked\":[";
    for (std::size_t i = 0; i < platform.prompts.size(); ++i)
        o << (i ? "," : "") << "{\"prompt\":" << quoted(platform.prompts[i])
          << ",\"title\":" << quoted(platform.titles[i]) << "}";
    o << "]}";
    std::cout << o.str() << std::endl;
}

// In reading order, the order Tab and a screen reader follow.
void layout(const window::Controls& controls) {
    std::ostringstream o;
    o << "[";
    bool first = true;
    for (window::ControlId id : controls.readingOrder()) {
        const window::ControlSpec& row = *controls[id].spec;
        o << (first ? "" : ",") << "{\"id\":" << quoted(controlId(row)) << ",\"kind\":\""
          << kindName(row.kind) << "\",\"caption\":" << quoted(row.caption) << ",\"x\":" << row.x
          << ",\"y\":" << row.y << ",\"w\":" << row.w << ",\"h\":" << row.h
          << ",\"description\":" << quoted(controls[id].description) << "}";
        first = false;
    }
    std::cout << o.str() << "]" << std::endl;
}

bool writeBitmap(const paint::Bitmap& b, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    for (int y = 0; y < window::kCanvasHeight; ++y)
        for (int x = 0; x < window::kCanvasWidth; ++x) {
            const paint::Pixel p = b.pixel(x, y);
            const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
            out.write(rgb, 3);
        }
    return bool(out);
}

}  // namespace

int main() {
    test_support::InputPlayer player;
    test_support::InputPlayer::Platform& platform = player.platform;
    window::Form1& form = player.form;
    int held = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        if (op.empty() || op[0] == '#') continue;
        if (op == "pointer" || op == "key" || op == "expect" || op == "focus" ||
            (op == "answer" && platform.pendingName)) {
            const std::string wrong = player.play({line, test_support::splitWords(line)});
            if (!wrong.empty()) {
                std::cerr << "web_expect: " << wrong << "\n";
                return 4;
            }
        } else if (op == "press" || op == "move" || op == "release") {
            float x = 0, y = 0;
            int button = 0;
            in >> x >> y;
            if (!(in >> button)) button = tools::kLeftButton;
            if (op == "press") {
                held |= button;
                form.MouseDown(button, x, y);
            } else if (op == "move") {
                form.MouseMove(held, x, y);
            } else {
                held &= ~button;
                form.MouseUp(button, x, y);
            }
        } else if (op == "click") {
            std::string name;
            int index = -1;
            in >> name >> index;
            window::ControlId id = form.controls().find(name.c_str(), index);
            if (id < 0) id = test_support::controlNamed(form.controls(), name);
            if (id < 0) {
                std::cerr << "web_expect: no control " << name << " " << index << "\n";
                return 2;
            }
            form.input().click(id);
        } else if (op == "answer") {
            std::string name;
            std::getline(in >> std::ws, name);
            platform.names.push_back(name);
        } else if (op == "show") {
            show(form, platform);
        } else if (op == "bitmap") {
            std::string file;
            in >> file;
            if (!writeBitmap(form.gamen(), file)) return 3;
            std::cout << "{}" << std::endl;
        } else if (op == "layout") {
            layout(form.controls());
        } else {
            std::cerr << "web_expect: unknown line: " << line << "\n";
            return 2;
        }
    }
    return 0;
}
