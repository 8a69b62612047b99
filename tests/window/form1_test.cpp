/*
 * Checks the window as constructed: its layout, the figure and captions it starts with, the hidden
 * grid, and a few calls that change them. The fixture supplies a fresh window per test, and the
 * assertions read it back through four views: state, controls, line and text overlays, and the
 * bitmap. Writing a vertex into the state moves nothing on screen by itself, so tests that do so
 * then call CalcAngles or PlaceSidesAndLetters before looking at captions or overlays.
 */
#include "window/Form1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/core_window.h"

namespace {

using test_support::CoreWindowTest;
using test_support::shownAs;

class Form1Test : public CoreWindowTest {
protected:
    // Joins the three option arrays because they form one selection group: StartUpState expects a
    // single checked button across all of them, not one per array.
    std::vector<window::ControlId> allOptions() {
        std::vector<window::ControlId> v(c().Option1.begin(), c().Option1.end());
        v.insert(v.end(), c().Option2.begin(), c().Option2.end());
        v.insert(v.end(), c().Option3.begin(), c().Option3.end());
        return v;
    }
    std::vector<window::ControlId> commands() {
        return {c().Command1, c().Command2, c().Command3, c().Command4, c().Command5, c().Command6};
    }
    // Returns a reference into the overlay store, not a copy, so a test can hold it across a call
    // and read the new values through it.
    const window::LineOverlay& line(window::LineId id) { return overlays().line(id); }
    const window::TextOverlay& text(window::TextId id) { return overlays().text(id); }
};

TEST_F(Form1Test, TheWindowsFrameAndAFewRowsOfItsLayout) {
    EXPECT_STREQ(window::Form1::kCaption, "多角形と角 (by Zelkaro)");
    EXPECT_EQ(window::kClientWidth, 917);
    EXPECT_EQ(window::kClientHeight, 687);
    EXPECT_EQ(window::kCanvasLeft, 8);
    EXPECT_EQ(window::kCanvasTop, 48);
    EXPECT_EQ(window::kCanvasWidth, 802);  // 806 x 630 less the 2-pixel border
    EXPECT_EQ(window::kCanvasHeight, 626);
    EXPECT_EQ(bitmap().width(), 802);
    EXPECT_EQ(bitmap().height(), 626);
    struct Row {
        window::ControlId id;
        int x, y, w, h;
    };
    // Index order is not screen order: Option1[7] sits above Option1[3] in the same column. Their
    // tops are 16 pixels apart while each is 17 high, so the two overlap by one pixel row.
    const Row rows[] = {
        {c().Command5, 232, 8, 57, 33},     {c().Option1[7], 680, 8, 81, 17},
        {c().Option1[3], 680, 24, 81, 17},  {c().Check1[4], 424, 24, 25, 17},
        {c().Option3[3], 832, 520, 73, 17},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(control(r.id).spec->name);
        const window::ControlSpec& s = *control(r.id).spec;
        EXPECT_EQ(s.x, r.x);
        EXPECT_EQ(s.y, r.y);
        EXPECT_EQ(s.w, r.w);
        EXPECT_EQ(s.h, r.h);
    }
    EXPECT_EQ(control(c().Command2).caption, "終了");
}

TEST_F(Form1Test, StartUpState) {
    expectInitialVertices();
    // Each letter has its own offset from its vertex. A at (600, 150) puts its letter at (590,
    // 95), which is 10 left and 55 up, while C at (650, 500) puts its letter 15 right and 23 down.
    const double letters[4][2] = {{590, 95}, {60, 520}, {665, 523}, {500, 330}};
    // The first three letters are full-width characters and D is plain ASCII; the comparison is
    // exact, so retyping them in one width fails.
    const char* glyphs[4] = {"Ａ", "Ｂ", "Ｃ", "D"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(canvas().Label2[i]).left, letters[i][0]);
        EXPECT_EQ(text(canvas().Label2[i]).top, letters[i][1]);
        EXPECT_EQ(text(canvas().Label2[i]).caption, glyphs[i]);
        EXPECT_TRUE(text(canvas().Label2[i]).visible);
    }
    // The sides run A to B, B to C, C to D and D to A, each starting where the one before ended,
    // so the outline closes.
    const double sides[4][4] = {
        {600, 150, 100, 500}, {100, 500, 650, 500}, {650, 500, 550, 350}, {550, 350, 600, 150}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const window::LineOverlay& l = line(canvas().Line1[i]);
        EXPECT_EQ(l.x1, sides[i][0]);
        EXPECT_EQ(l.y1, sides[i][1]);
        EXPECT_EQ(l.x2, sides[i][2]);
        EXPECT_EQ(l.y2, sides[i][3]);
        EXPECT_TRUE(l.visible);
        EXPECT_EQ(l.rgb, 0x000000u);
        EXPECT_EQ(l.width, 4);
    }

    // The figure is concave at D, where the inside angle is about 228 degrees. The fourth caption
    // shows the other side, 360 - 228 = 132, which is also 41 + 35 + 56.
    const int shown[4] = {41, 35, 56, 132};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(control(c().Label5[i]).caption, shownAs(shown[i]));
        EXPECT_FALSE(control(c().Label5[i]).visible);
        EXPECT_FALSE(control(c().Label3[i]).visible);
        EXPECT_FALSE(control(c().Label6[i]).visible);
        EXPECT_FALSE(control(c().Option3[i]).visible);
    }
    EXPECT_FALSE(control(c().Check2).checked);
    EXPECT_FALSE(control(c().Check3).checked);
    EXPECT_EQ(s().angleShown, 0);
    EXPECT_EQ(s().gridOn, 0);
    EXPECT_FALSE(overlays().shape().visible);
    for (window::LineId l : canvas().Line4) {  // right of the drawable area
        EXPECT_EQ(line(l).x1, 1000);
        EXPECT_EQ(line(l).x2, 1000);
    }
    for (auto id : c().Check1) EXPECT_FALSE(control(id).checked);

    for (auto id : c().Option1) EXPECT_FALSE(control(id).enabled);
    for (auto id : c().Option2) EXPECT_FALSE(control(id).enabled);
    // One option is selected from the start even though its whole array is disabled: being checked
    // and being enabled are independent.
    for (auto id : allOptions())
        EXPECT_EQ(control(id).checked, id == c().Option2[3]) << control(id).spec->name;
    EXPECT_EQ(c().selectedOption(), c().Option2[3]);
    for (auto id : commands()) EXPECT_FALSE(control(id).bold) << control(id).caption;
    EXPECT_EQ(s().memoColor, 12);
    EXPECT_EQ(s().lineColor, 0);
    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    EXPECT_EQ(s().lineSlot, 0);
    EXPECT_EQ(s().dragTarget, 0);
    EXPECT_EQ(s().penDown, 0);
    EXPECT_EQ(s().lineDragging, 0);
    EXPECT_EQ(bitmap().drawWidth(), 3);
    EXPECT_TRUE(text(canvas().Label7).caption.empty());
    EXPECT_FALSE(text(canvas().Label7).visible);
    EXPECT_EQ(platform.prints, 0);
    EXPECT_TRUE(platform.prompts.empty());

    // The sectors of the initial figure are on the bitmap.
    EXPECT_EQ(px(594, 158), paint::paletteColor(paint::kBlue));
    // This point lies 10 right and 2 up from D at (550, 350), in the 132-degree opening outside
    // the outline, so the sector is drawn on the side whose angle the caption gives.
    EXPECT_EQ(px(560, 348), paint::paletteColor(paint::kRed));
    EXPECT_FALSE(bitmap().hasBackground());
}

TEST_F(Form1Test, GridLinesAreCreatedOnceAndHidden) {
    ASSERT_EQ(canvas().Line2.size(), 26u);
    ASSERT_EQ(canvas().Line3.size(), 33u);
    for (std::size_t i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        const window::LineOverlay& l = line(canvas().Line2[i]);
        EXPECT_EQ(l.x1, 0);
        EXPECT_EQ(l.y1, 25.0 * i);
        EXPECT_EQ(l.x2, 800);
        EXPECT_EQ(l.y2, 25.0 * i);
        EXPECT_FALSE(l.visible);
        EXPECT_EQ(l.rgb, 0xC0C0C0u);
        EXPECT_EQ(l.width, 1);
        EXPECT_EQ(l.layer, window::Layer::Grid);
    }
    for (std::size_t i = 0; i < 33; ++i) {
        SCOPED_TRACE(i);
        const window::LineOverlay& l = line(canvas().Line3[i]);
        EXPECT_EQ(l.x1, 25.0 * i);
        EXPECT_EQ(l.y1, 0);
        EXPECT_EQ(l.x2, 25.0 * i);
        EXPECT_EQ(l.y2, 625);
        EXPECT_FALSE(l.visible);
        EXPECT_EQ(l.rgb, 0xC0C0C0u);
        EXPECT_EQ(l.width, 1);
        EXPECT_EQ(l.layer, window::Layer::Grid);
    }
    // Nothing else on the canvas is a line of the grid.
    int gridLines = 0;
    // Walks every line overlay, sides and Line4 included, so a stray line on the grid layer would
    // push the count past 26 + 33 = 59.
    for (window::LineId id = 0; id < window::LineId(overlays().lineCount()); ++id)
        gridLines += line(id).layer == window::Layer::Grid;
    EXPECT_EQ(gridLines, 59);
    // Shown and hidden as a whole, never created again.
    const std::size_t lines = overlays().lineCount();
    // An odd number of presses goes on, off, on and leaves the grid shown; an even number would
    // end hidden and fail the checks below.
    for (int i = 0; i < 3; ++i) click(c().Command4);
    EXPECT_EQ(overlays().lineCount(), lines);
    for (window::LineId l : canvas().Line2) EXPECT_TRUE(line(l).visible);
    for (window::LineId l : canvas().Line3) EXPECT_TRUE(line(l).visible);
}

// The values are written whether or not the panel shows.
TEST_F(Form1Test, CalcAnglesWritesTheCaptionsWhileThePanelIsHidden) {
    // A and D now stand directly above C at x = 650, so D sees A and C in the same direction. Its
    // inside angle is 0 and the caption reads 360 - 0 = 360, not 0, again the sum of the others:
    // 260 + 10 + 90.
    s().A = {650, 400};
    s().D = {650, 300};
    form().CalcAngles();
    const int want[4] = {260, 10, 90, 360};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(control(c().Label5[i]).caption, shownAs(want[i])) << i;
        EXPECT_FALSE(control(c().Label5[i]).visible);
    }
}

// The name label shows nothing at all while its caption is empty.
TEST_F(Form1Test, TheNameLabelShowsOnlyWithAName) {
    // Taken once and read after each setNameCaption call, so the checks follow the live label.
    const window::TextOverlay& name = text(canvas().Label7);
    EXPECT_EQ(name.left, 8);
    EXPECT_EQ(name.top, 8);
    EXPECT_FALSE(name.visible);
    form().setNameCaption("名前：花子");
    EXPECT_TRUE(name.visible);
    EXPECT_EQ(name.caption, "名前：花子");
    EXPECT_EQ(name.backRgb, 0xFFFFFF);  // opaque white behind the text
    form().setNameCaption("");
    EXPECT_FALSE(name.visible);
}

TEST_F(Form1Test, Command1RunsInitScreen) {
    s().A = {300, 80};
    form().PlaceSidesAndLetters();
    // Proves the letter really left its place (300 - 10 = 290); without this, the checks after the
    // click could pass with Command1 doing nothing.
    ASSERT_EQ(text(canvas().Label2[0]).left, 290);
    click(c().Command1);
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(text(canvas().Label2[0]).left, 590);
    EXPECT_EQ(text(canvas().Label2[0]).top, 95);
}

}  // namespace
