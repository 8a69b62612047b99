/*
 * Failures come back as text instead of assertions, so the caller decides what to do with them.
 * readInputTable yields the cases; InputPlayer::play reads each step, then passes the input to the
 * form's Input or compares the form's state with an expect step. The window, the held buttons and
 * an open prompt last from step to step, so a case's steps must be played in order on one player.
 */
#pragma once

// The table of raw input sequences (tests/input/cases.txt): read into cases
// of steps, played on the core window as a shell would report them, and
// its expectations checked against the core's records. The desktop's and
// the browsers' players read the same table.

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/scripted_platform.h"
#include "window/Form1.h"

namespace test_support {

// The words decide what a step does; the whole line is kept for failure messages and for an
// answer, whose inner blanks splitting would lose.
struct InputStep {
    std::string line;                // as written
    std::vector<std::string> words;  // split at blanks
};

struct InputCase {
    std::string name;
    std::vector<InputStep> steps;
};

inline std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A file that cannot be opened gives no cases and no error, because the first getline already
// fails.
inline std::vector<InputCase> readInputTable(const std::string& file) {
    std::ifstream in(file);
    std::vector<InputCase> cases;
    for (std::string line; std::getline(in, line);) {
        const auto words = splitWords(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "case") {
            // Drops "case " and keeps the rest with its blanks: "case drag A" is named "drag A".
            // The header therefore has to start in the first column.
            cases.push_back({line.substr(5), {}});
            continue;
        }
        // Steps above the first case header belong to no case and are dropped.
        if (!cases.empty()) cases.back().steps.push_back({line, words});
    }
    return cases;
}

inline window::PointerKind pointerKind(const std::string& w) {
    if (w == "touch") return window::PointerKind::Touch;
    if (w == "pen") return window::PointerKind::Pen;
    if (w == "eraser") return window::PointerKind::PenEraser;
    return window::PointerKind::Mouse;
}

inline int pointerButton(const std::string& w) {
    if (w == "left") return window::kPrimary;
    if (w == "right") return window::kSecondary;
    if (w == "middle") return window::kAuxiliary;
    if (w == "back") return window::kBack;
    if (w == "forward") return window::kForward;
    return 0;
}

inline window::Key keyOf(const std::string& w) {
    if (w == "space") return window::Key::Space;
    if (w == "enter") return window::Key::Enter;
    if (w == "left") return window::Key::Left;
    if (w == "right") return window::Key::Right;
    if (w == "up") return window::Key::Up;
    if (w == "down") return window::Key::Down;
    if (w == "a") return window::Key::A;
    if (w == "d") return window::Key::D;
    return window::Key::Other;
}

// "key down gamen right shift repeat": a key on the canvas, with Shift held
// or as the system's repeat.
struct CanvasKey {
    bool down = false, shift = false, repeat = false;
    window::Key key = window::Key::Other;
};

inline bool canvasKey(const std::vector<std::string>& w, CanvasKey& k) {
    if (w.size() < 4 || w[0] != "key" || w[2] != "gamen") return false;
    k.down = w[1] == "down";
    k.key = keyOf(w[3]);
    for (std::size_t i = 4; i < w.size(); ++i) {
        k.shift = k.shift || w[i] == "shift";
        k.repeat = k.repeat || w[i] == "repeat";
    }
    return true;
}

// "Option2_3" or "Command4" to its control; -1 when there is none.
inline window::ControlId controlNamed(const window::Controls& c, const std::string& key) {
    // "Option2_3" is cut at 7 into the name "Option2" and the index 3; what follows the underscore
    // must begin with a number, or stoi throws.
    const auto cut = key.find('_');
    if (cut == std::string::npos) return c.find(key.c_str());
    return c.find(key.substr(0, cut).c_str(), std::stoi(key.substr(cut + 1)));
}

// Every pointer's held buttons, as the device would report them.
class PointersHeld {
public:
    // The reference points into the vector, so it holds only until a call adds another pointer.
    // Pen 1 and touch 1 have separate bits.
    int& of(window::PointerKind kind, int id) {
        for (auto& h : held_)
            if (h.kind == kind && h.id == id) return h.bits;
        held_.push_back({kind, id, 0});
        return held_.back().bits;
    }

private:
    struct Held {
        window::PointerKind kind;
        int id, bits;
    };
    std::vector<Held> held_;
};

// A pointer step as the raw event a shell would report; false for others.
inline bool pointerEvent(const InputStep& s, PointersHeld& held, window::PointerEvent& e) {
    // Reads "pointer down mouse 1 left 600 150" or "pointer move mouse 1 610 160": a move names no
    // button, so its coordinates stand one word earlier.
    const auto& w = s.words;
    if (w.size() < 5 || w[0] != "pointer") return false;
    e.kind = pointerKind(w[2]);
    e.id = std::stoi(w[3]);
    int& bits = held.of(e.kind, e.id);
    const bool move = w[1] == "move";
    e.action = move             ? window::PointerAction::Move
               : w[1] == "down" ? window::PointerAction::Down
                                : window::PointerAction::Up;
    e.button = move ? 0 : pointerButton(w[4]);
    // The mask changes before it is copied into the event: with right held, left down reports both
    // buttons and left up reports right alone.
    if (e.action == window::PointerAction::Down) bits |= e.button;
    if (e.action == window::PointerAction::Up) bits &= ~e.button;
    e.buttons = bits;
    e.x = std::stod(w[move ? 4 : 5]);
    e.y = std::stod(w[move ? 5 : 6]);
    return true;
}

// An `expect` step against the core's records: empty when it holds, else
// what differs.
inline std::string checkExpectation(const window::Form1& f, const InputStep& s) {
    const auto& w = s.words;
    const WindowState& st = f.state();
    const window::Controls& c = f.controls();
    auto wrong = [&](const std::string& got) { return s.line + ": the window has " + got; };
    auto num = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    if (w.size() == 4 && (w[1] == "A" || w[1] == "D")) {
        const double x = w[1] == "A" ? double(st.A.x) : double(st.D.x);
        const double y = w[1] == "A" ? double(st.A.y) : double(st.D.y);
        // The comparison is exact, so the table's number must be one the field can hold: with D.y
        // a float, 350.5 can match but 350.1 cannot.
        if (x == std::stod(w[2]) && y == std::stod(w[3])) return {};
        return wrong(num(x) + " " + num(y));
    }
    if (w.size() == 4 && w[1] == "state") {
        const std::string& k = w[2];
        // An unknown name reads as -999, so a misspelt one fails against ordinary values instead
        // of passing.
        const double got = k == "dragTarget"     ? st.dragTarget
                           : k == "penDown"      ? st.penDown
                           : k == "memoMode"     ? st.memoMode
                           : k == "lineMode"     ? st.lineMode
                           : k == "lineDragging" ? st.lineDragging
                           : k == "gridOn"       ? st.gridOn
                           : k == "angleShown"   ? st.angleShown
                                                 : -999;
        return got == std::stod(w[3]) ? std::string() : wrong(num(got));
    }
    if (w.size() == 5 && w[1] == "control") {
        const window::ControlId id = controlNamed(c, w[2]);
        if (id < 0) return s.line + ": no such control";
        const window::Control& k = c[id];
        const bool got = w[3] == "checked"   ? k.checked
                         : w[3] == "enabled" ? k.enabled
                         : w[3] == "visible" ? k.visible
                                             : k.bold;
        return got == (w[4] == "1") ? std::string() : wrong(num(got));
    }
    if (w.size() == 4 && w[1] == "shape" && w[2] == "visible") {
        const bool got = f.overlays().shape().visible;
        return got == (w[3] == "1") ? std::string() : wrong(num(got));
    }
    if (w.size() == 5 && w[1] == "pixel") {
        // Only the low 24 bits count, and they are compared as text: the table must write six
        // lower-case hex digits with leading zeros, such as 0000ff for 0xFF.
        const unsigned got = f.gamen().pixel(std::stoi(w[2]), std::stoi(w[3])) & 0xFFFFFFu;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06x", got);
        return w[4] == buf ? std::string() : wrong(buf);
    }
    // An unknown expectation fails, so a typing error in the table cannot pass as a check that
    // held.
    return s.line + ": not an expectation this table knows";
}

// The core window with the questions a shell would report: the name prompt
// stays open until an `answer` step.
class InputPlayer {
public:
    class Platform : public ScriptedPlatform {
    public:
        std::function<void()> onAsk;
        void askName(const std::string& prompt, const std::string& title,
                     std::function<void(const std::string&)> answer) override {
            // A name queued before the prompt answers it at once; else the
            // prompt stays open until an `answer` step.
            holdNames = names.empty();
            ScriptedPlatform::askName(prompt, title, std::move(answer));
            // Checked after the base call, which fills pendingName only when it holds the
            // question; a queued name is answered by now, and no open question is reported.
            if (onAsk && pendingName) onAsk();
        }
    };

    InputPlayer() {
        // The hook keeps this player's address, so the player must not be copied or moved once
        // built.
        platform.onAsk = [this] { form.input().questionOpened(); };
    }

    // Plays one step; an `expect` step answers what differs (empty: holds).
    std::string play(const InputStep& s) {
        const auto& w = s.words;
        window::Input& in = form.input();
        window::PointerEvent e;
        CanvasKey k;
        // Reading a pointer step already changes the held buttons, so it must happen once per
        // step. Canvas keys come before control keys, which would look "gamen" up as a control.
        if (pointerEvent(s, held, e)) {
            in.pointer(e);
        } else if (canvasKey(w, k)) {
            if (k.down)
                in.canvasKeyDown(k.key, k.shift, k.repeat);
            else
                in.canvasKeyUp(k.key);
        } else if (w[0] == "focus" && w.size() == 2 && w[1] == "gamen") {
            in.canvasFocus(true);
        } else if (w[0] == "key" && w.size() >= 4) {
            const window::ControlId id = controlNamed(form.controls(), w[2]);
            if (w[1] == "down")
                in.keyDown(id, keyOf(w[3]), w.size() > 4 && w[4] == "repeat");
            else
                in.keyUp(id, keyOf(w[3]));
        } else if (w[0] == "click" && w.size() == 2) {
            in.click(controlNamed(form.controls(), w[1]));
        } else if (w[0] == "answer") {
            // The callback is taken out and the field cleared before it runs, since an answer that
            // opens another prompt fills pendingName again; clearing afterwards would lose that
            // one.
            auto answer = std::move(platform.pendingName);
            platform.pendingName = nullptr;
            if (!answer) return s.line + ": no prompt is open";
            // Comes before the callback, so that a prompt opened by the answer is reported after
            // this one has closed.
            in.questionAnswered();
            // Cuts "answer " off: "answer two words" gives "two words", and a bare "answer" gives
            // the empty name.
            answer(s.line.size() > 7 ? s.line.substr(7) : std::string());
        } else if (w[0] == "expect") {
            return checkExpectation(form, s);
        } else {
            return s.line + ": not a step this table knows";
        }
        return {};
    }

    Platform platform;
    // Declared after platform, which its constructor takes, and so destroyed before it.
    window::Form1 form{platform};
    PointersHeld held;
};

}  // namespace test_support
