/*
 * Checks that gridOn, the 59 grid lines and the bold caption of Command4 change together, and that
 * other actions leave them alone. gridShown() is the shared probe: it asserts the agreement and
 * returns the state, so the tests call it around their steps. They run click sequences, compare
 * window snapshots and overlay damage around a toggle, try a table of unrelated actions with the
 * grid hidden and shown, and look at the grid from inside a print.
 */
#include <functional>

#include "commands_fixture.h"

namespace commands_test {
namespace {

class GridTest : public CommandsTest {
protected:
    // gridOn, the 59 lines and the weight of "方眼" always agree; this
    // returns what they agree on, after checking that they do.
    bool gridShown() {
        const bool on = s().gridOn != 0;
        EXPECT_TRUE(s().gridOn == 0 || s().gridOn == 1) << s().gridOn;
        // Pinning both sizes makes 26 + 33 = 59 the full count, so the sum below cannot match with
        // a line missing from the lists.
        EXPECT_EQ(canvas().Line2.size(), 26u);
        EXPECT_EQ(canvas().Line3.size(), 33u);
        // Each visible flag adds 0 or 1. A partly shown grid, say 58 lines, fails in either state,
        // because only 0 and 59 are accepted.
        int visible = 0;
        for (auto l : canvas().Line2) visible += overlays().line(l).visible;
        for (auto l : canvas().Line3) visible += overlays().line(l).visible;
        EXPECT_EQ(visible, on ? 59 : 0);
        EXPECT_EQ(control(c().Command4).bold, on);
        return on;
    }
};

struct Steps {
    const char* name;
    const char* steps;  // g: click 方眼, r: click 初期画面
    bool shownAfter;
};

void PrintTo(const Steps& k, std::ostream* os) {
    *os << k.name;
}

class GridStepsTest : public GridTest, public testing::WithParamInterface<Steps> {};

TEST_P(GridStepsTest, StateLinesAndCaptionMoveTogether) {
    EXPECT_FALSE(gridShown());
    for (const char* p = GetParam().steps; *p; ++p) {
        click(*p == 'g' ? c().Command4 : c().Command1);
        // The trace holds the steps up to and including this one: at the second step of "grg" it
        // reads "after gr". It lasts to the end of the loop body and so labels failures inside
        // gridShown().
        SCOPED_TRACE(std::string("after ") + std::string(GetParam().steps, p + 1));
        // Called only for its checks, so that a disagreement at an intermediate step is caught
        // even if the final state comes out right.
        gridShown();
    }
    EXPECT_EQ(gridShown(), GetParam().shownAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, GridStepsTest,
    testing::Values(Steps{"FirstClickShows", "g", true}, Steps{"SecondClickHides", "gg", false},
                    Steps{"ThirdClickShows", "ggg", true}, Steps{"ResetHides", "gr", false},
                    Steps{"ClickAfterResetShows", "grg", true},
                    Steps{"ResetWhileHiddenKeepsHidden", "r", false},
                    Steps{"TwoResets", "grr", false}, Steps{"ResetThenTwoClicks", "grgg", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Showing and hiding the grid changes the grid, its caption and gridOn, and
// nothing else: not the bitmap, not the figure, not any other control. A
// shell learns of every line shown or hidden from the overlays' damage.
TEST_F(GridTest, OnlyTheGridChangesAndEveryLineIsRepainted) {
    // Moves the window away from its initial state first. A toggle that reset the figure, the
    // panel or the strokes would otherwise change nothing visible and pass.
    click(c().Check2);
    click(c().Option3[2]);
    greenStroke(580);
    // Drops the snapshot lines that a toggle is expected to change. rfind(prefix, 0) looks only at
    // position 0, so it tests whether the line starts with the prefix.
    auto notGrid = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("Line2(", 0) != 0 && l.rfind("Line3(", 0) != 0 &&
                l.rfind("control Command4(", 0) != 0 && l.rfind("gridOn ", 0) != 0)
                out.push_back(l);
        return out;
    };
    // The order matters: the grid starts hidden, so the first click shows it and the second pass
    // hides it again.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "showing" : "hiding");
        const std::vector<std::string> before = windowSnapshot(form());
        // Discards the damage gathered by earlier steps, so the rectangles taken after the click
        // belong to the toggle alone.
        overlays().takeDamage();
        click(c().Command4);
        EXPECT_EQ(gridShown(), shown);
        const std::vector<std::string> after = windowSnapshot(form());
        EXPECT_EQ(changedLines(notGrid(before), notGrid(after)), std::vector<std::string>{});
        // changedLines reports only lines that are new in its second argument. A line that
        // disappeared would go unnoticed without comparing the sizes.
        EXPECT_EQ(notGrid(after).size(), notGrid(before).size());
        // Each overlay's text ends in "shown" or "hidden", the button's gains or loses "bold", and
        // gridOn switches between 0 and 1, which makes 61 changed lines.
        EXPECT_EQ(changedLines(before, after).size(), 59u + 2u);  // the lines, 方眼, gridOn

        const std::vector<paint::Rect> damage = overlays().takeDamage();
        std::vector<window::LineId> grid = canvas().Line2;
        grid.insert(grid.end(), canvas().Line3.begin(), canvas().Line3.end());
        for (window::LineId id : grid) {
            const window::LineOverlay& l = overlays().line(id);
            // Both ends and the middle.
            const double xs[3] = {l.x1, (l.x1 + l.x2) / 2, l.x2};
            // For example, a line from (0, 20) to (800, 20) is probed at x = 0, 400 and 800, so
            // damage around just one end is not enough.
            const double ys[3] = {l.y1, (l.y1 + l.y2) / 2, l.y2};
            for (int k = 0; k < 3; ++k) {
                // One rectangle, edges included, has to contain the point, but the three points
                // may lie in different rectangles.
                bool covered = false;
                for (const paint::Rect& r : damage)
                    covered |= xs[k] >= r.x0 && xs[k] <= r.x1 && ys[k] >= r.y0 && ys[k] <= r.y1;
                EXPECT_TRUE(covered) << describe(l) << " point " << k;
            }
        }
    }
}

// Only 方眼 and the reset change the grid: whatever else the learner does
// leaves it as it was, shown or hidden.
class GridLeftAloneTest;

// The actions take the test class by reference, which is why it is declared before this struct and
// defined after it.
struct Action {
    const char* name;
    std::function<void(GridLeftAloneTest&)> act;
};

void PrintTo(const Action& k, std::ostream* os) {
    *os << k.name;
}

class GridLeftAloneTest : public GridTest,
                          public testing::WithParamInterface<std::tuple<Action, bool>> {
public:
    // For the table's actions.
    using CommandsTest::click;
    using CommandsTest::drag;
    using CommandsTest::print;
    using CommandsTest::rightClick;
    using CoreWindowTest::c;
    using CoreWindowTest::form;
};

TEST_P(GridLeftAloneTest, TheGridStaysAsItWas) {
    const auto& [action, shown] = GetParam();
    // The window starts with the grid hidden, so a click is needed only for the shown half of the
    // runs.
    if (shown) click(c().Command4);
    ASSERT_EQ(gridShown(), shown);
    action.act(*this);
    EXPECT_EQ(gridShown(), shown);
    // And 方眼 still goes to the other state from there.
    click(c().Command4);
    EXPECT_EQ(gridShown(), !shown);
}

const Action kActions[] = {
    {"DragA", [](GridLeftAloneTest& t) { t.drag(600, 150, 340, 120); }},
    {"DragD", [](GridLeftAloneTest& t) { t.drag(550, 350, 500, 300); }},
    {"NonClearDrag",
     [](GridLeftAloneTest& t) {
         t.click(t.c().Check3);
         t.drag(600, 150, 340, 120);
     }},
    {"RightButtonClears", [](GridLeftAloneTest& t) { t.rightClick(400, 300); }},
    {"MemoPenEveryPen",
     [](GridLeftAloneTest& g) {
         // The pen is switched on before its option buttons are used, and the last click switches
         // it off again.
         g.click(g.c().Command3);
         for (auto id : g.c().Option1) {
             g.click(id);
             g.drag(100, 200, 300, 250);
         }
         g.click(g.c().Command3);
     }},
    {"StraightLinesEveryColourAndCleared",
     [](GridLeftAloneTest& g) {
         g.click(g.c().Command5);
         for (auto id : g.c().Option2) {
             g.click(id);
             g.drag(50, 100, 700, 400);
         }
         g.click(g.c().Check1[0]);
         g.click(g.c().Command5);
     }},
    {"PanelAndEveryExample",
     [](GridLeftAloneTest& g) {
         g.click(g.c().Check2);
         for (auto id : g.c().Option3) g.click(id);
         g.click(g.c().Check2);
     }},
    {"Print", [](GridLeftAloneTest& t) { t.print("太郎"); }},
    {"ClearedFromCode", [](GridLeftAloneTest& t) { t.form().clearCanvas(); }},
};

// Combine pairs each of the nine actions with false and true, giving 18 runs.
INSTANTIATE_TEST_SUITE_P(Actions, GridLeftAloneTest,
                         testing::Combine(testing::ValuesIn(kActions), testing::Bool()),
                         [](const auto& info) {
                             // The suffix keeps the two runs of one action apart, as in
                             // DragA_Hidden and DragA_Shown; GoogleTest requires unique names.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Shown" : "_Hidden");
                         });

// A print while the grid shows prints the window with the grid.
TEST_F(GridTest, AWindowPrintedWhileTheGridShowsHasItsLines) {
    click(c().Command4);
    // Starts as false, so the test also fails if the callback never runs.
    bool shownAtPrint = false;
    // Looks at the grid during the print itself. A check made only afterwards would miss a grid
    // that was hidden for the print and then restored.
    platform.onPrint = [&] { shownAtPrint = gridShown(); };
    print("太郎");
    ASSERT_EQ(platform.prints, 1);
    EXPECT_TRUE(shownAtPrint);
    EXPECT_TRUE(gridShown());
}

}  // namespace
}  // namespace commands_test
