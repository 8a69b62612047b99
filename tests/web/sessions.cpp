// Plays a table of learner sessions on the core window and prints, after
// each session and after some steps inside one, everything the window holds
// as one line of text: the bitmap's pixels, the state, the controls and the
// overlays. The same program built natively and as WebAssembly must print
// the same text, byte for byte; tests/scripts/wasm-same.sh compares them.
//
// usage: web_sessions [--full]   (--full adds every record below its line)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/held_buttons.h"
#include "support/scripted_platform.h"
#include "window/Form1.h"

namespace {

using Button = tools::MouseButtonCode;

// 64-bit FNV-1a.
struct Fnv {
    // The published FNV offset basis. A group with no records hashes to this very value, since
    // nothing is mixed in.
    std::uint64_t h = 14695981039346656037ull;
    void byte(std::uint8_t b) {
        // Xor first, then multiply: the other order is plain FNV-1 and gives other hashes. The
        // product wraps modulo 2^64 because h is unsigned, so both builds wrap alike.
        h ^= b;
        h *= 1099511628211ull;
    }
    // Little-endian whatever the machine, so the hash is the pixels'.
    void u32(std::uint32_t v) {
        // The lowest byte goes in first: 0x11223344 is hashed as 44, 33, 22, 11.
        for (int i = 0; i < 4; ++i) byte(std::uint8_t(v >> (8 * i)));
    }
    void text(const std::string& s) {
        for (char c : s) byte(std::uint8_t(c));
        // The closing zero marks where a record ends. Without it the records "ab", "c" and "a",
        // "bc" would feed the same bytes and hash alike.
        byte(0);
    }
};

std::string hex(std::uint64_t h) {
    char buf[20];
    // Sixteen digits with leading zeros, so hashes keep one width; with the terminator that is 17
    // of the 20 bytes.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Every digit a double or a float holds, so that the last bit shows.
std::string num(double v) {
    char buf[40];
    // Seventeen significant digits tell any two doubles apart: 0.1 prints as 0.10000000000000001.
    // The longest result, such as a negative number with a three-digit exponent, takes 24
    // characters and fits.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
// An overload of its own, because a float needs only nine digits and seventeen would add digits
// that say nothing more. Widening to double for printf is exact, so 0.1f prints as 0.100000001.
std::string num(float v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}
// Takes bools and plain enums too, by promotion. An unsigned argument would be ambiguous between
// the three overloads, and a scoped enum would match none, so callers cast such values to int
// first.
std::string num(int v) {
    return std::to_string(v);
}

// Control characters (the prompt's carriage returns) as \xNN, so that each
// record stays on its line.
std::string printable(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The cast matters where char is signed: the bytes of a UTF-8 name are 0x80 and above,
        // would compare as negative, and would all be escaped. A carriage return, 0x0d, does fall
        // below 0x20 and becomes \x0d.
        if (std::uint8_t(c) >= 0x20) {
            out += c;
            continue;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(std::uint8_t(c)));
        out += buf;
    }
    return out;
}

std::string rect(const paint::Rect& r) {
    return "[" + num(r.x0) + "," + num(r.y0) + "," + num(r.x1) + "," + num(r.y1) + "]";
}

// One group of records: a hash on the summary line, the records themselves
// with --full.
struct Group {
    // Not owned: snapshot() passes string literals, which outlive the group.
    const char* name;
    std::vector<std::string> records;
    // Depends on the order of the records as well as their text, and works on the raw text, before
    // printable() escapes anything.
    std::string hash() const {
        Fnv f;
        for (const std::string& r : records) f.text(r);
        return hex(f.h);
    }
};

// One session's window together with the scripted platform and mouse that drive it. A session's
// play function calls the input methods, and look() prints what they led to. Each session gets a
// Player of its own, so nothing carries over from one to the next.
class Player {
public:
    Player(const char* session, std::vector<std::string> names, bool full)
        : session_(session), full_(full) {
        // The answers are queued before the window is built in the next statement, so they are in
        // place for any prompt the window raises.
        for (std::string& n : names) platform_.names.push_back(std::move(n));
        form_ = std::make_unique<window::Form1>(platform_);
    }

    window::Form1& form() { return *form_; }
    window::Controls& c() { return form_->controls(); }

    // The canvas's mouse events as a shell delivers them: a move carries
    // the buttons held.
    void press(float x, float y, int button = Button::kLeftButton) {
        mouse_.press(*form_, x, y, button);
    }
    void move(float x, float y) { mouse_.move(*form_, x, y); }
    void release(float x, float y, int button = Button::kLeftButton) {
        mouse_.release(*form_, x, y, button);
    }
    // A press, moves along the points, a release at the last one.
    void stroke(std::initializer_list<std::pair<float, float>> points) {
        // The loop starts at the first point again, so a stroke over P and Q is press P, move P,
        // move Q, release Q. The list must hold at least one point: an empty one would be
        // dereferenced here.
        auto p = points.begin();
        press(p->first, p->second);
        for (; p != points.end(); ++p) move(p->first, p->second);
        release((p - 1)->first, (p - 1)->second);
    }
    void click(window::ControlId id) { c().activate(id); }
    void tick(window::ControlId id, bool v) { c().userSetChecked(id, v); }

    // The window as it stands, as one line named after the session and the
    // step; the lists of what changed since the last look are part of it.
    void look(const std::string& step) {
        // An empty step stands for the end of the session and gives "session drag A:"; a named one
        // gives "step drag A/first:".
        const std::string name = step.empty() ? session_ : session_ + "/" + step;
        // Taken once and used for both the summary and the full records. A second snapshot would
        // not do, because taking one also collects the lists of changes gathered since the last
        // look.
        std::vector<Group> groups = snapshot();
        std::string line = std::string(step.empty() ? "session " : "step ") + name + ":";
        for (const Group& g : groups) line += std::string(" ") + g.name + "=" + g.hash();
        std::printf("%s\n", line.c_str());
        // The records follow the line whose hashes they explain, so when two outputs differ in one
        // hash, the same group's records show which value differs.
        if (full_)
            for (const Group& g : groups)
                for (const std::string& r : g.records)
                    std::printf("  %s %s %s\n", name.c_str(), g.name, printable(r).c_str());
    }

private:
    // Gathers the groups in the fixed order in which they are printed. It cannot be const, since
    // it takes the pending changes out of the window; an extra call between two looks would
    // therefore alter the next "changes" group.
    std::vector<Group> snapshot() {
        window::Form1& f = *form_;
        std::vector<Group> out;

        // The pixels go into one hash, row by row, and that hash becomes a record, so even --full
        // prints a single value for them. The size is recorded beside it because the bare sequence
        // of pixels would not tell 2x3 from 3x2.
        Fnv pixels;
        const paint::Bitmap& b = f.gamen();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) pixels.u32(b.pixel(x, y));
        out.push_back({"pixels",
                       {hex(pixels.h), num(b.width()) + "x" + num(b.height()),
                        "background " + num(int(b.hasBackground())),
                        "draw " + num(b.drawWidth()) + " fill " + num(int(b.fillStyle())) + " " +
                            num(b.fillColor())}});

        const WindowState& s = f.state();
        Group st{"state", {}};
        st.records.push_back("A " + num(s.A.x) + " " + num(s.A.y) + " B " + num(s.B.x) + " " +
                             num(s.B.y) + " C " + num(s.C.x) + " " + num(s.C.y) + " D " +
                             num(s.D.x) + " " + num(s.D.y));
        st.records.push_back("dir " + num(s.dirAB) + " " + num(s.dirAD) + " " + num(s.dirBA) + " " +
                             num(s.angC) + " " + num(s.dirDA) + " " + num(s.dirDC));
        // The brackets make an empty caption, or a space at either end of one, visible in the
        // record.
        std::string captions = "captions";
        for (const auto& a : s.angleCaptions) captions += std::string(" [") + a.c_str() + "]";
        st.records.push_back(captions);
        st.records.push_back("slot " + num(s.lineSlot) + " memo " + num(s.memoMode) + " pen " +
                             num(s.penDown) + " line " + num(s.lineMode) + " stretching " +
                             num(s.lineDragging) + " drag " + num(int(s.dragTarget)));
        st.records.push_back("memoColor " + num(s.memoColor) + " lineColor " + num(s.lineColor) +
                             " grid " + num(s.gridOn) + " panel " + num(int(s.angleShown)));
        st.records.push_back("last " + num(s.lastX) + " " + num(s.lastY));
        out.push_back(std::move(st));

        const window::Controls& c = f.controls();
        Group ctl{"controls", {}};
        for (window::ControlId id = 0; id < window::ControlId(c.size()); ++id) {
            const window::Control& k = c[id];
            ctl.records.push_back(std::string(k.spec->name) + "(" + num(k.spec->index) + ") [" +
                                  k.caption + "] visible " + num(int(k.visible)) + " enabled " +
                                  num(int(k.enabled)) + " checked " + num(int(k.checked)) +
                                  " bold " + num(int(k.bold)));
        }
        // Recorded apart from the checked flags above, so a selection that disagrees with them
        // shows up too.
        ctl.records.push_back("selected " + num(c.selectedOption()));
        out.push_back(std::move(ctl));

        const window::Overlays& o = f.overlays();
        Group lines{"lines", {}};
        for (window::LineId id = 0; id < window::LineId(o.lineCount()); ++id) {
            const window::LineOverlay& l = o.line(id);
            lines.records.push_back(num(id) + " (" + num(l.x1) + ", " + num(l.y1) + ")-(" +
                                    num(l.x2) + ", " + num(l.y2) + ") rgb " + num(int(l.rgb)) +
                                    " width " + num(l.width) + " visible " + num(int(l.visible)) +
                                    " layer " + num(int(l.layer)));
        }
        // The shape shares the "lines" group, so a change in it alone alters that hash.
        const window::ShapeOverlay& sh = o.shape();
        lines.records.push_back("shape " + num(sh.left) + " " + num(sh.top) + " " + num(sh.width) +
                                "x" + num(sh.height) + " visible " + num(int(sh.visible)) +
                                " rgb " + num(int(sh.rgb)));
        out.push_back(std::move(lines));

        Group texts{"texts", {}};
        for (window::TextId id = 0; id < window::TextId(o.textCount()); ++id) {
            const window::TextOverlay& t = o.text(id);
            texts.records.push_back(std::string(t.name) + "(" + num(t.index) + ") [" + t.caption +
                                    "] at " + num(t.left) + " " + num(t.top) + " visible " +
                                    num(int(t.visible)) + " rgb " + num(t.textRgb) + " on " +
                                    num(t.backRgb));
        }
        out.push_back(std::move(texts));

        // What a shell would repaint and update since the last look.
        Group changes{"changes", {}};
        // The record is added even when nothing changed; it is then the bare word "bitmap". The
        // rectangles stand in the order they are handed over, so both builds must report the same
        // ones in the same order.
        std::string r = "bitmap";
        for (const paint::Rect& d : f.gamen().takeDamage()) r += " " + rect(d);
        changes.records.push_back(r);
        r = "overlays";
        for (const paint::Rect& d : f.overlays().takeDamage()) r += " " + rect(d);
        changes.records.push_back(r);
        r = "controls";
        // Ids in the order given, not sorted, so the order in which changes are reported is
        // compared as well.
        for (window::ControlId id : f.controls().takeChanges()) r += " " + num(id);
        changes.records.push_back(r);
        r = "texts";
        for (window::TextId id : f.overlays().takeTextChanges()) r += " " + num(id);
        changes.records.push_back(r);
        out.push_back(std::move(changes));

        // These lists are read and not emptied, unlike the changes above: each look repeats what
        // was asked, told and offered since the session began.
        Group asked{"platform", {}};
        for (const std::string& p : platform_.prompts) asked.records.push_back("asked " + p);
        for (const std::string& t : platform_.told) asked.records.push_back("told " + t);
        for (const std::string& x : platform_.offers) asked.records.push_back("offered " + x);
        asked.records.push_back("prints " + num(platform_.prints) + " ends " + num(platform_.ends));
        out.push_back(std::move(asked));
        return out;
    }

    std::string session_;
    bool full_;
    test_support::ScriptedPlatform platform_;
    // Declared after platform_ because members are destroyed in reverse order: the window goes
    // first, while the platform it was built on still exists.
    std::unique_ptr<window::Form1> form_;
    // Remembers which buttons are down between calls, so a move can report them without the
    // session naming them.
    test_support::HeldButtons mouse_;
};

// One row of the table. The play function need not finish with a look, since main takes the last
// one after it returns.
struct Session {
    const char* name;
    std::vector<std::string> names;  // the answers to the name prompt, in turn
    std::function<void(Player&)> play;
};

// A long drag from a vertex's place along a curve, looked at on the way.
void longDrag(Player& p, float fromX, float fromY, float rx, float ry, int moves) {
    p.press(fromX, fromY);
    for (int i = 1; i <= moves; ++i) {
        // With 200 moves t runs from 0.05 to 10, a little over one and a half turns of the sine.
        const double t = i * 0.05;
        // rx and ry are the farthest reach to each side. The factor 1.7 keeps the two waves out of
        // step, so the path curves instead of running up and down one diagonal.
        p.move(fromX + float(rx * std::sin(t)), fromY + float(ry * std::sin(1.7 * t)));
        // Four looks in all: at 50, 100, 150 and 200 for 200 moves, at 15, 30, 45 and 60 for 60.
        // Fewer than four moves would make the divisor zero.
        if (i % (moves / 4) == 0) p.look("move " + num(i));
    }
    // Let go at the starting point with no move there first. With A's 200 moves the last one is
    // near (480, 25), so the release comes from far away at (600, 150).
    p.release(fromX, fromY);
}

// Built on the first call and kept until the program ends, so the reference stays valid. The order
// of the rows is the order of the output.
const std::vector<Session>& sessions() {
    static const std::vector<Session> table = {
        {"start", {}, [](Player&) {}},
        {"drag A",
         {},
         [](Player& p) {
             p.stroke({{600, 150}, {590, 160}, {560, 200}, {480, 240}});
             p.look("first");
             // Begins at (480, 240), where the first stroke let go, because a vertex is picked up
             // at its present place.
             p.stroke({{480, 240}, {700, 90}, {320, 120}});
         }},
        {"drag A long", {}, [](Player& p) { longDrag(p, 600, 150, 220, 130, 200); }},
        {"drag D",
         {},
         [](Player& p) {
             p.stroke({{550, 350}, {540, 360}, {500, 400}, {450, 420}});
             p.look("first");
             p.stroke({{450, 420}, {620, 300}, {580, 470}});
         }},
        {"drag D long", {}, [](Player& p) { longDrag(p, 550, 350, 180, 110, 200); }},
        // Off the canvas by far, then back: the sides' end points and the
        // sectors must clip alike.
        {"drag A far off and back",
         {},
         [](Player& p) {
             // Press, moves and release are spelled out here because stroke() leaves no room for a
             // look while the button is down.
             p.press(600, 150);
             p.move(-4000, 90000);
             p.look("far");
             p.move(1e7f, -3e6f);
             p.look("farther");
             // Comes back near the start before letting go, so the session's last look shows
             // whether the far positions left anything behind.
             p.move(610, 140);
             p.release(610, 140);
         }},
        {"drag D far off and back",
         {},
         [](Player& p) {
             p.press(550, 350);
             p.move(900, -700);
             p.move(-12345.5f, 333.25f);
             p.look("far");
             p.move(530, 370);
             p.release(530, 370);
         }},
        {"drag nonClear",
         {},
         [](Player& p) {
             p.tick(p.c().Check3, true);
             longDrag(p, 600, 150, 120, 90, 60);
             p.stroke({{550, 350}, {520, 330}, {600, 380}});
         }},
        // Grabbed off the vertex's centre, at fractions of a pixel.
        {"fractional drag",
         {},
         [](Player& p) {
             p.press(603.37f, 147.81f);
             // The last move, i = 39, is at about (596.62, 159.12); the release below comes a
             // fraction of a pixel away from it.
             for (int i = 0; i < 40; ++i) p.move(603.37f - 0.173f * float(i), 147.81f + 0.29f * i);
             p.release(596.9f, 159.4f);
             p.look("A");
             p.press(548.125f, 352.0625f);
             // A move of 0.001 by 0.0001. Floats lie about 0.00006 apart near 548 and 0.00003 near
             // 352, so it is still a different position.
             p.move(548.126f, 352.0626f);
             p.move(461.33333f, 401.66667f);
             p.release(461.33333f, 401.66667f);
         }},
        {"memo pens",
         {},
         [](Player& p) {
             p.click(p.c().Command3);
             for (int i = 0; i < 8; ++i) {
                 p.click(p.c().Option1[std::size_t(i)]);
                 // The same zigzag 60 pixels lower for each pen, from 60 to 480, so the strokes
                 // run parallel and do not cross.
                 const float y = 60.0f + 60.0f * float(i);
                 p.stroke({{40, y}, {200.5f, y + 17.25f}, {390, y - 30}, {700, y + 45}});
                 p.look("pen " + num(i));
             }
             p.click(p.c().Command3);
         }},
        {"thick eraser over the figure",
         {},
         [](Player& p) {
             p.click(p.c().Command3);
             p.click(p.c().Option1[4]);
             p.stroke({{100, 300}, {700, 300}});
             p.click(p.c().Option1[7]);
             // Runs over the figure and ends at (-50, 700), left of the canvas, with the button
             // still down.
             p.stroke({{560, 140}, {600, 160}, {640, 500}, {110, 490}, {-50, 700}});
             p.look("erased");
             p.click(p.c().Option1[3]);
             p.stroke({{300, 400}, {320, 410.5f}});
         }},
        {"straight lines",
         {},
         [](Player& p) {
             p.click(p.c().Command5);
             for (int i = 0; i < 4; ++i) {
                 p.click(p.c().Option2[std::size_t(i)]);
                 const float y = 80.0f + 90.0f * float(i);
                 p.stroke({{30, y}, {400, y + 50}, {780.25f, y + 130.5f}});
             }
             p.look("four");
             // Six strokes are made by the look named "all five", one more than there are slots,
             // so the count relies on this untick giving one back.
             p.tick(p.c().Check1[1], false);
             p.look("second unticked");
             p.click(p.c().Option2[2]);
             p.stroke({{10, 600}, {300, 20}});
             p.stroke({{50, 50}, {750, 580}});
             p.look("all five");
             p.stroke({{400, 300}, {100, 100}});  // no slot left: the tool is off
         }},
        {"lines off the canvas",
         {},
         [](Player& p) {
             p.click(p.c().Command5);
             p.click(p.c().Option2[3]);
             p.stroke({{400, 300}, {-900, 5000}});
             p.click(p.c().Option2[1]);
             p.stroke({{-20.5f, 10}, {820, 640.75f}});
             p.tick(p.c().Check1[0], false);
         }},
        {"grid on and off",
         {},
         [](Player& p) {
             p.click(p.c().Command4);
             p.look("on");
             p.stroke({{600, 150}, {650, 100}});
             p.click(p.c().Command4);
             p.look("off");
             p.click(p.c().Command4);
         }},
        {"angle panel and examples",
         {},
         [](Player& p) {
             p.tick(p.c().Check2, true);
             p.look("panel");
             for (int i = 0; i < 4; ++i) {
                 p.click(p.c().Option3[std::size_t(i)]);
                 // Numbered from one: Option3[0] is "example 1".
                 p.look("example " + num(i + 1));
             }
             p.tick(p.c().Check2, false);
         }},
        {"drag after an example",
         {},
         [](Player& p) {
             p.tick(p.c().Check2, true);
             p.click(p.c().Option3[2]);
             // The start is read from the state when the session plays, since choosing an example
             // can place the vertex elsewhere than the fixed (550, 350) other sessions use.
             p.stroke({{p.form().state().D.x, p.form().state().D.y}, {500, 380}, {470.5f, 300}});
             p.look("D");
             p.click(p.c().Option3[3]);
             p.stroke({{p.form().state().A.x, p.form().state().A.y}, {360, 90}});
         }},
        {"reset in the middle of things",
         {},
         [](Player& p) {
             p.click(p.c().Command4);
             p.tick(p.c().Check2, true);
             p.click(p.c().Option3[1]);
             p.click(p.c().Command3);
             p.click(p.c().Option1[5]);
             p.press(100, 100);
             p.move(300, 200);
             p.click(p.c().Command1);  // mid-stroke
             // mouse_ still counts the button as held, so this move and the release reach the
             // freshly reset window as the tail of a press it took before the reset. The two cases
             // below do the same.
             p.move(400, 260);
             p.release(400, 260);
             p.look("mid-stroke");
             p.click(p.c().Command5);
             p.press(50, 500);
             p.move(600, 90);
             p.click(p.c().Command1);  // mid-stretch
             p.move(700, 100);
             p.release(700, 100);
             p.look("mid-line");
             p.press(600, 150);
             p.move(520, 200);
             p.click(p.c().Command1);  // mid-drag
             p.move(500, 260);
             p.release(500, 260);
         }},
        {"print, Japanese name",
         {"山田　花子"},
         [](Player& p) {
             p.click(p.c().Command4);
             p.click(p.c().Command3);
             p.stroke({{200, 200}, {260, 240}});
             p.click(p.c().Command6);
             p.look("printed");
             p.click(p.c().Command3);
             p.stroke({{550, 350}, {500, 300}});
             p.press(300, 300, Button::kRightButton);  // back to the printed page
             p.release(300, 300, Button::kRightButton);
         }},
        {"print, markup in the name",
         {"<b>&amp;</b> \"x\" 'y' <script>", ""},
         [](Player& p) {
             // Each click on this button uses up one of the two names given above, in order.
             p.click(p.c().Command6);
             p.look("printed");
             p.click(p.c().Command6);  // the empty answer prints nothing
         }},
        {"odd buttons",
         {},
         [](Player& p) {
             p.click(p.c().Command3);
             p.stroke({{100, 100}, {300, 300}});
             p.press(200, 200, Button::kRightButton);  // clears the canvas
             p.move(250, 220);
             p.release(250, 220, Button::kRightButton);
             p.look("right");
             // Codes are bits: 1 left, 2 right, 4 middle. So 3 and 6 are two buttons at once, 0 is
             // none, and 8, -1 and 255 have bits beyond the three. The casts give the list a
             // single type, without which the loop would not compile.
             for (int b : {int(Button::kMiddleButton), 3, 6, 8, 0, -1, 255}) {
                 p.press(150, 150, b);
                 p.move(200.75f, 120.5f);
                 p.release(200.75f, 120.5f, b);
             }
             p.look("others");
             p.click(p.c().Command3);
             p.press(600, 150, Button::kMiddleButton);
             p.move(580, 170);
             p.release(580, 170, Button::kMiddleButton);
             p.press(550, 350, Button::kRightButton);
             p.move(560, 340);
             p.release(560, 340, Button::kRightButton);
         }},
        {"exit", {}, [](Player& p) { p.click(p.c().Command2); }},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument counts, and only when it matches exactly; anything else gives the
    // short output.
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
    const std::vector<Session>& table = sessions();
    // The count here and the "end" after the loop frame the output, so a run that stops partway is
    // plain to see.
    std::printf("sessions %zu\n", table.size());
    for (const Session& s : table) {
        Player p(s.name, s.names, full);
        s.play(p);
        // Runs after the play function, so its "changes" group covers only what happened since the
        // session's last step. For "start", which does nothing, it shows the window as built.
        p.look("");
    }
    std::printf("end\n");
    return 0;
}
