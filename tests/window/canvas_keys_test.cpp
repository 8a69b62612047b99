// The keyboard on the canvas: choosing A or D and moving it with the arrow
// keys goes through the same path as a pointer's drag through the same
// points, record for record; what a screen reader is told of the figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/quiet_platform.h"
#include "window/Form1.h"

namespace {

using window::Key;
using window::PointerAction;

// Everything a shell takes from the core after an input, and the state.
struct Snapshot {
    // The lists are kept in the order they were handed out, and expectSame compares them in that
    // order, so the same rectangles in another order count as a difference.
    std::vector<paint::Rect> bitmapDamage, overlayDamage;
    std::vector<window::ControlId> controls;
    std::vector<window::TextId> texts;
    std::vector<std::string> said;
    std::vector<std::uint8_t> pixels, state;
};

// Taking a snapshot empties the queues of damage, changes and announcements, so it holds only what
// came since the last one. Two windows that are to be compared must therefore be taken at the same
// steps.
Snapshot take(window::Form1& f) {
    Snapshot s;
    s.bitmapDamage = f.gamen().takeDamage();
    s.overlayDamage = f.overlays().takeDamage();
    s.controls = f.controls().takeChanges();
    s.texts = f.overlays().takeTextChanges();
    s.said = f.takeAnnouncements();
    // The whole buffer is copied, bytesPerLine times height, so the comparison covers every row in
    // full and not just the damaged parts.
    const auto* p = reinterpret_cast<const std::uint8_t*>(f.gamen().data());
    s.pixels.assign(p, p + std::size_t(f.gamen().bytesPerLine()) * std::size_t(f.gamen().height()));
    // The figure and what the handlers keep, as the bytes they are.
    const WindowState& st = f.state();
    // Appends the raw bytes of one value. Hand it single fields and not whole records: padding
    // holds stray bytes, and a pointer would compare as an address, which differs between two
    // windows showing the same thing.
    auto add = [&](const auto& v) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
        s.state.insert(s.state.end(), b, b + sizeof v);
    };
    add(st.A);
    add(st.D.x);
    add(st.D.y);
    add(st.dirAB);
    add(st.dirAD);
    add(st.dirBA);
    add(st.angC);
    add(st.dirDA);
    add(st.dirDC);
    add(st.angleCaptions);
    add(st.dragTarget);
    add(st.lastX);
    add(st.lastY);
    // Field by field: a record's padding is no part of it.
    for (std::size_t i = 0; i < f.overlays().lineCount(); ++i) {
        const window::LineOverlay& l = f.overlays().line(int(i));
        // A braced list in a range-for needs elements of one type. That holds for the four
        // coordinates; the colour, width and visibility are added on their own.
        for (const auto& v : {l.x1, l.y1, l.x2, l.y2}) add(v);
        add(l.rgb);
        add(l.width);
        add(l.visible);
    }
    for (std::size_t i = 0; i < f.overlays().textCount(); ++i) {
        add(f.overlays().text(int(i)).left);
        add(f.overlays().text(int(i)).top);
    }
    const window::FocusMark& m = f.overlays().focusMark();
    add(m.shown);
    add(m.left);
    add(m.top);
    add(m.size);
    for (std::size_t i = 0; i < f.controls().size(); ++i) {
        const auto& c = f.controls()[int(i)];
        // The characters are copied rather than the string object, whose bytes include a pointer
        // to its own storage.
        s.state.insert(s.state.end(), c.caption.begin(), c.caption.end());
        add(c.visible);
    }
    return s;
}

// Every check is an EXPECT, so one bad step reports all the parts that differ. Pixels and state
// are compared inside EXPECT_TRUE, so a failure prints a short message instead of dumping whole
// byte vectors.
void expectSame(const Snapshot& key, const Snapshot& ptr, const std::string& step) {
    SCOPED_TRACE(step);
    // Turns the rectangles into text such as "1,2,3,4 ", so that a failure shows the coordinates.
    auto rects = [](const std::vector<paint::Rect>& v) {
        std::string t;
        for (const auto& r : v)
            t += std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) +
                 "," + std::to_string(r.y1) + " ";
        return t;
    };
    EXPECT_EQ(rects(key.bitmapDamage), rects(ptr.bitmapDamage));
    EXPECT_EQ(rects(key.overlayDamage), rects(ptr.overlayDamage));
    EXPECT_EQ(key.controls, ptr.controls);
    EXPECT_EQ(key.texts, ptr.texts);
    EXPECT_EQ(key.said, ptr.said);
    EXPECT_TRUE(key.pixels == ptr.pixels) << "the bitmaps differ";
    EXPECT_TRUE(key.state == ptr.state) << "the records differ";
}

// One key event. Fields left out are false: {Key::Up, true} is a plain press, {Key::Up, true,
// true} one with Shift, {Key::Up, true, false, true} an auto-repeat. A release uses only the key.
struct KeyStep {
    Key key;
    bool down;
    bool shift = false;
    bool repeat = false;
};

struct MoveCase {
    const char* name;
    std::function<void(window::Form1&)> prepare;  // clicks, played on both windows
    int vertex;                                   // 1 A, 4 D
    // Each release must name a key that an earlier step pressed, because the test erases what
    // std::find returns and erasing end() is undefined. The list must also end with all keys up,
    // as the test expects no move to be left running.
    std::vector<KeyStep> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MoveCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardMove : public testing::TestWithParam<MoveCase> {};

// The pointer's window gets a press on the vertex's pixel at the first
// arrow, a move to each point the keyboard reaches, and a release where
// the last arrow comes up.
TEST_P(KeyboardMove, IsAPointerDragThroughTheSamePoints) {
    test_support::QuietPlatform pk, pp;
    window::Form1 kf(pk), pf(pp);
    // Both windows get the same preparation and the focus. The focus mark is part of the snapshot,
    // so a pointer window without the focus would differ from the start.
    for (window::Form1* f : {&kf, &pf}) {
        GetParam().prepare(*f);
        f->input().canvasFocus(true);
    }
    // The mark follows the chosen vertex in both.
    for (window::Form1* f : {&kf, &pf})
        if (GetParam().vertex == 4) f->input().canvasKeyDown(Key::D, false, false);
    // Besides checking that both start alike, this drains the queues, so the first key step is
    // compared on its own output alone.
    expectSame(take(kf), take(pf), "the focus");

    const WindowState& s = kf.state();
    // From here x and y are the test's own reckoning of where the vertex should be. They are not
    // read back from the keyboard's window, so a wrong step there shows up as a difference instead
    // of being copied by the pointer.
    double x = GetParam().vertex == 4 ? s.D.x : s.A.x;
    double y = GetParam().vertex == 4 ? double(s.D.y) : s.A.y;
    std::vector<Key> held;
    // Sends an event at the current x and y, which are captured by reference. The button is named
    // on Down and Up and is 0 on Move; the field after it is 0 only on Up, when nothing is held
    // any more.
    auto pointer = [&](PointerAction a) {
        const int button = a == PointerAction::Move ? 0 : window::kPrimary;
        pf.input().pointer({a, 1, window::PointerKind::Mouse, button,
                            a == PointerAction::Up ? 0 : window::kPrimary, x, y});
    };
    int n = 0;
    for (const KeyStep& k : GetParam().keys) {
        const std::string step = "key step " + std::to_string(n++);
        if (k.down) {
            kf.input().canvasKeyDown(k.key, k.shift, k.repeat);
            // The press must go out before x and y change, since it has to land on the vertex. For
            // A at (600, 150) and a first Right: Down at (600, 150), then Move to (601, 150).
            if (held.empty()) pointer(PointerAction::Down);
            // A repeat finds its key already in the list. Adding it again would leave a copy
            // behind after the release, and the pointer would not come up.
            if (std::find(held.begin(), held.end(), k.key) == held.end()) held.push_back(k.key);
            // This number hides the string of the same name until the block ends; the comparison
            // below uses the string again. y grows downwards, so Up subtracts.
            const double step = k.shift ? 10 : 1;
            x += k.key == Key::Left ? -step : k.key == Key::Right ? step : 0;
            y += k.key == Key::Up ? -step : k.key == Key::Down ? step : 0;
            pointer(PointerAction::Move);
        } else {
            kf.input().canvasKeyUp(k.key);
            held.erase(std::find(held.begin(), held.end(), k.key));
            if (held.empty()) pointer(PointerAction::Up);
        }
        // Comparing after each event, and not just at the end, also pins when damage and
        // announcements come out.
        expectSame(take(kf), take(pf), step);
    }
    EXPECT_FALSE(kf.input().keyMoving());
    EXPECT_EQ(kf.state().dragTarget, 0);
}

// The case with two arrows, traced from A at (600, 150): Right moves to (601, 150), Up to (601,
// 149), releasing Right sends the pointer nothing, Up's repeat moves to (601, 148), and the last
// release lifts the pointer there.
const MoveCase kMoves[] = {
    {"A right by a pixel, three times",
     [](window::Form1&) {},
     1,
     {{Key::Right, true},
      {Key::Right, false},
      {Key::Right, true},
      {Key::Right, false},
      {Key::Right, true},
      {Key::Right, false}}},
    {"D up and left by ten with Shift",
     [](window::Form1&) {},
     4,
     {{Key::Up, true, true}, {Key::Up, false}, {Key::Left, true, true}, {Key::Left, false}}},
    {"a held arrow's repeats, each a step, one move to the release",
     [](window::Form1&) {},
     1,
     {{Key::Down, true},
      {Key::Down, true, false, true},
      {Key::Down, true, false, true},
      {Key::Down, false}}},
    {"two arrows held: the move ends with the last one up",
     [](window::Form1&) {},
     1,
     {{Key::Right, true},
      {Key::Up, true},
      {Key::Right, false},
      {Key::Up, true, false, true},
      {Key::Up, false}}},
    {"the panel shown: the values are told once, at the release",
     [](window::Form1& f) { f.input().click(f.controls().Check2); },
     1,
     {{Key::Left, true}, {Key::Left, true, false, true}, {Key::Left, false}}},
    {"nonClear on: the trail stays",
     [](window::Form1& f) { f.input().click(f.controls().Check3); },
     4,
     {{Key::Right, true, true},
      {Key::Right, true, true, true},
      {Key::Right, false},
      {Key::Down, true, true},
      {Key::Down, false}}},
    {"off the canvas and beyond: no clamping",
     [](window::Form1& f) {
         // With Shift the path is (795, -5), (805, -5), (805, -15), and both windows must keep
         // these values as they are. The state is written directly, so the sides and letters have
         // to be placed by hand.
         f.state().A = {795, 5};
         f.PlaceSidesAndLetters();
     },
     1,
     {{Key::Up, true, true},
      {Key::Right, true, true},
      {Key::Up, true, true, true},
      {Key::Right, false},
      {Key::Up, false}}},
};

INSTANTIATE_TEST_SUITE_P(Moves, KeyboardMove, testing::ValuesIn(kMoves),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters become underscores. The index in front keeps names
                             // unique after the cut at 40 characters: the first case is
                             // 0_A_right_by_a_pixel__three_times.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return std::to_string(info.index) + "_" + n.substr(0, 40);
                         });

class CanvasKeys : public testing::Test {
protected:
    // The order of these members matters: the window is built on the platform, and the reference
    // is taken from the window.
    test_support::QuietPlatform platform;
    window::Form1 f{platform};
    window::Input& in = f.input();
    // A whole press, down and up, so the move it starts is over on return. Tests of a held key
    // call canvasKeyDown themselves.
    void press(Key k, bool shift = false) {
        in.canvasKeyDown(k, shift, false);
        in.canvasKeyUp(k);
    }
};

// D wins the pointer's grab test when both are in reach; the keyboard
// moves the vertex it chose.
TEST_F(CanvasKeys, MovesTheChosenVertexWhereThePointerWouldGrabTheOther) {
    f.state().A = {560, 330};
    f.PlaceSidesAndLetters();
    in.canvasFocus(true);
    // No vertex has been chosen yet, so this also shows that the keyboard starts with A.
    press(Key::Right);
    EXPECT_EQ(f.state().A.x, 561);
    EXPECT_EQ(f.state().D.x, 550);
    press(Key::D);
    press(Key::Right);
    EXPECT_EQ(f.state().A.x, 561);
    EXPECT_EQ(f.state().D.x, 551);
    press(Key::Space);  // back to A
    press(Key::Down, true);
    EXPECT_EQ(f.state().A.y, 340);
    press(Key::Enter);  // D again
    EXPECT_EQ(in.chosenVertex(), 4);
    press(Key::A);
    EXPECT_EQ(in.chosenVertex(), 1);
}

TEST_F(CanvasKeys, DoNothingWithoutTheFocusOrBehindAQuestion) {
    press(Key::Right);
    EXPECT_EQ(f.state().A.x, 600);
    in.canvasFocus(true);
    in.questionOpened();
    press(Key::Right);
    press(Key::D);
    EXPECT_EQ(f.state().A.x, 600);
    EXPECT_EQ(in.chosenVertex(), 1);
    // The focus is not given again: the one from before the question still serves once it is
    // answered.
    in.questionAnswered();
    press(Key::Right);
    EXPECT_EQ(f.state().A.x, 601);
}

// The arrows leave the figure alone while a tool is on, and the learner is
// told why once a press, not at each repeat.
TEST_F(CanvasKeys, WhileAToolIsOnTheArrowsMoveNothingAndSayWhy) {
    struct ToolCase {
        window::ControlId button;
        const char* told;
    };
    for (const ToolCase& t :
         {ToolCase{f.controls().Command3, "メモ"}, ToolCase{f.controls().Command5, "直線"}}) {
        SCOPED_TRACE(t.told);
        in.click(t.button);
        in.canvasFocus(true);
        // Clears whatever the click and the focus announced, so that the count below is for the
        // arrow alone.
        f.takeAnnouncements();
        in.canvasKeyDown(Key::Right, false, false);
        in.canvasKeyDown(Key::Right, false, true);
        in.canvasKeyUp(Key::Right);
        EXPECT_EQ(f.state().A.x, 600);
        EXPECT_EQ(f.state().penDown, 0);
        EXPECT_EQ(f.state().lineDragging, 0);
        const auto said = f.takeAnnouncements();
        // An ASSERT, because the next line reads the first element.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(t.told), std::string::npos) << said[0];
        in.click(t.button);  // off again
    }
    press(Key::Right);
    EXPECT_EQ(f.state().A.x, 601);
}

// A pointer working the canvas keeps it from the keyboard, and the other way
// round; the focus going away ends the keyboard's move as a release.
TEST_F(CanvasKeys, OneDragAtATime) {
    in.canvasFocus(true);
    // (550, 350) is where D stands, so the mouse holds D while the key is tried.
    in.pointer({PointerAction::Down, 1, window::PointerKind::Mouse, 1, 1, 550, 350});
    press(Key::Right);
    EXPECT_EQ(f.state().A.x, 600);
    in.pointer({PointerAction::Up, 1, window::PointerKind::Mouse, 1, 0, 550, 350});

    // The key is left down on purpose: the keyboard's move is still running when a touch presses
    // on D and tries to drag it away.
    in.canvasKeyDown(Key::Right, false, false);
    in.pointer({PointerAction::Down, 2, window::PointerKind::Touch, 1, 1, 550, 350});
    in.pointer({PointerAction::Move, 2, window::PointerKind::Touch, 0, 1, 500, 300});
    EXPECT_EQ(f.state().D.x, 550);
    // No key release is sent, so the lost focus alone must end the move. A stays at 601: the step
    // is kept, not undone.
    in.canvasFocus(false);
    EXPECT_FALSE(in.keyMoving());
    EXPECT_EQ(f.state().dragTarget, 0);
    EXPECT_EQ(f.state().A.x, 601);
}

// The mark follows the chosen vertex while the canvas has the focus and is
// drawn above the bitmap: the bitmap is the same with it or without it.
TEST_F(CanvasKeys, TheFocusMarkFollowsTheChosenVertexAndNeverTouchesTheBitmap) {
    // A copy, not a reference, since it is compared with the live bitmap after the focus has come.
    const paint::Bitmap before = f.gamen();
    EXPECT_FALSE(f.overlays().focusMark().shown);
    in.canvasFocus(true);
    // Being a reference, this shows the mark's current values after each later key without being
    // fetched again.
    const window::FocusMark& m = f.overlays().focusMark();
    ASSERT_TRUE(m.shown);
    // left and top give the mark's corner; adding kHalf gives its centre, which must be on A at
    // (600, 150).
    EXPECT_EQ(m.left + window::FocusMark::kHalf, 600);
    EXPECT_EQ(m.top + window::FocusMark::kHalf, 150);
    EXPECT_EQ(std::memcmp(before.data(), f.gamen().data(),
                          std::size_t(before.bytesPerLine()) * std::size_t(before.height())),
              0);
    // Drops the damage from the mark's first appearance, which would otherwise add to the two
    // rectangles counted below.
    f.overlays().takeDamage();
    press(Key::D);
    EXPECT_EQ(m.left + window::FocusMark::kHalf, 550);
    EXPECT_EQ(m.top + window::FocusMark::kHalf, 350);
    // Both the old place and the new one are repainted.
    EXPECT_EQ(f.overlays().takeDamage().size(), 2u);
    press(Key::Left, true);
    EXPECT_EQ(m.left + window::FocusMark::kHalf, 540);
    in.canvasFocus(false);
    EXPECT_FALSE(m.shown);
    // A vertex far off has no mark on the canvas.
    in.canvasFocus(true);
    // A hundred steps of ten take D from 540 to -460, and the hundred to the right below bring it
    // back to 540.
    for (int i = 0; i < 100; ++i) press(Key::Left, true);
    EXPECT_FALSE(m.shown);
    EXPECT_EQ(f.state().D.x, -460);
    // The keyboard can bring it back, where no pointer can press on it.
    for (int i = 0; i < 100; ++i) press(Key::Right, true);
    EXPECT_EQ(f.state().D.x, 540);
    EXPECT_TRUE(m.shown);
}

// ---- what a screen reader is told

TEST_F(CanvasKeys, TheDescriptionGivesTheValuesOnlyWhileThePanelShows) {
    const std::string hidden = f.figureDescription();
    // Each value is written with 度 after it, so a text without that character holds no value.
    EXPECT_EQ(hidden.find("度"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("頂点A"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("矢印キー"), std::string::npos) << hidden;
    in.click(f.controls().Check2);
    in.canvasFocus(true);
    press(Key::D);
    const std::string shown = f.figureDescription();
    // Found at position 0: the values come first, ahead of the rest of the description.
    EXPECT_EQ(shown.find(f.valuesText()), 0u) << shown;
    EXPECT_NE(shown.find("頂点D"), std::string::npos) << shown;
    // Each value as its label shows it.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string v = std::string(f.state().angleCaptions[i].c_str()) + "度";
        EXPECT_NE(shown.find(v), std::string::npos) << v;
    }
}

TEST_F(CanvasKeys, ValuesReadAsTheLabelsShowThem) {
    f.state().A = {650, 400};
    f.state().D = {650, 300};
    f.CalcAngles();
    // Built from the captions and not from computed angles, so the spoken text is held to whatever
    // the labels show.
    std::string expected;
    const char* names[] = {"∠A", "∠B", "∠C", "∠D"};
    for (std::size_t i = 0; i < 4; ++i)
        expected += std::string(i ? "、" : "") + names[i] +
                    f.controls()[f.controls().Label5[i]].caption + "度";
    EXPECT_EQ(f.valuesText(), expected);
    f.InitScreen();
    // The space before each number is part of the caption, as the join above adds none. D's value
    // is the sum of the other three: 41 + 35 + 56 = 132.
    EXPECT_EQ(f.valuesText(), "∠A 41度、∠B 35度、∠C 56度、∠D 132度");
}

struct TellCase {
    const char* name;
    std::function<void(window::Form1&)> act;
    std::vector<std::string> panelShown, panelHidden;  // "V": the values
};

// What is announced, once each, with the panel shown and hidden.
TEST_F(CanvasKeys, AnnouncementsOnceEachAndNoValuesWhileHidden) {
    using window::PointerKind;
    auto drag = [](window::Form1& g, double x0, double y0, double x1, double y1) {
        window::Input& i = g.input();
        i.pointer({PointerAction::Down, 1, PointerKind::Mouse, 1, 1, x0, y0});
        // Five equal moves, the last exactly on the end point: from (600, 150) to (640, 170) each
        // adds 8 and 4. With equal ends the moves are still sent, all at one point, and must
        // announce nothing.
        for (int k = 1; k <= 5; ++k)
            i.pointer({PointerAction::Move, 1, PointerKind::Mouse, 0, 1, x0 + (x1 - x0) * k / 5,
                       y0 + (y1 - y0) * k / 5});
        i.pointer({PointerAction::Up, 1, PointerKind::Mouse, 1, 0, x1, y1});
    };
    const TellCase cases[] = {
        {"a pointer drag of A", [&](window::Form1& g) { drag(g, 600, 150, 640, 170); }, {"V"}, {}},
        {"a press and release that moves nothing",
         [&](window::Form1& g) { drag(g, 600, 150, 600, 150); },
         {},
         {}},
        {"a drag away from the vertices",
         [&](window::Form1& g) { drag(g, 100, 100, 200, 200); },
         {},
         {}},
        {"a keyboard move of three steps",
         [](window::Form1& g) {
             // The expected lists have no entry for this call, so gaining the focus must be
             // silent.
             g.input().canvasFocus(true);
             g.input().canvasKeyDown(Key::Right, false, false);
             g.input().canvasKeyDown(Key::Right, false, true);
             g.input().canvasKeyDown(Key::Right, false, true);
             g.input().canvasKeyUp(Key::Right);
         },
         {"V"},
         {}},
        {"初期画面",
         [](window::Form1& g) { g.input().click(g.controls().Command1); },
         {"初期画面。V"},
         {"初期画面。"}},
        {"choosing D",
         [](window::Form1& g) {
             g.input().canvasFocus(true);
             g.input().canvasKeyDown(Key::D, false, false);
         },
         {"頂点D"},
         {"頂点D"}},
    };
    for (const TellCase& t : cases) {
        for (bool shown : {true, false}) {
            SCOPED_TRACE(std::string(t.name) + (shown ? ", the panel shown" : ", hidden"));
            // A new window for each pairing, so no figure, panel or announcement carries over from
            // the one before.
            test_support::QuietPlatform p;
            window::Form1 g(p);
            if (shown) g.input().click(g.controls().Check2);
            // Ticking the box announces the values at once. Taking that here checks it and keeps
            // it out of what the action is judged by.
            const auto atShow = g.takeAnnouncements();
            EXPECT_EQ(atShow, shown ? std::vector<std::string>{g.valuesText()}
                                    : std::vector<std::string>{});
            t.act(g);
            std::vector<std::string> expected;
            // The values are filled in after the action has run, because it may have moved the
            // figure. Each entry is copied, so the table keeps its "V" for later use.
            for (std::string e : shown ? t.panelShown : t.panelHidden) {
                const auto v = e.find('V');
                if (v != std::string::npos) e.replace(v, 1, g.valuesText());
                expected.push_back(e);
            }
            EXPECT_EQ(g.takeAnnouncements(), expected);
        }
    }
    // A worked example tells its values (the examples show with the panel).
    in.click(f.controls().Check2);
    f.takeAnnouncements();
    in.click(f.controls().Option3[2]);
    EXPECT_EQ(f.takeAnnouncements(), std::vector<std::string>{f.valuesText()});
    // A has left its starting 600, so the example was really loaded and the values told are its
    // own.
    EXPECT_EQ(f.state().A.x, 566);
}

}  // namespace
