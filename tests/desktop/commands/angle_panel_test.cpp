/*
 * Real clicks and drags run the angle panel of a shown window: Check2 shows or hides four rows of
 * captions and example buttons, and an Option3 button moves points A and D to fixed places. The
 * tests compare the state, the captions, the controls and the canvas pixels with the rows of
 * kExamples, or with a second window painted directly. Much of it rests on one rule: an example
 * applies when its button goes from unselected to selected, so what clears a selection matters as
 * much as what sets it.
 */
#include <QButtonGroup>
#include <functional>

#include "commands/AnglePanel.h"
#include "commands_fixture.h"

namespace commands_test {
namespace {

using AnglePanelTest = CommandsTest;

// One button of the panel with the figure it must produce. A row's place in kExamples equals its
// index, and tests that pair kExamples[2] with Option3[2] depend on that.
struct Example {
    const char* name;
    int index;
    geometry::Vertex A;
    geometry::DentVertex D;
    // Four captions in row order; the last is the sum of the first three, as in 45 + 35 + 60 = 140
    // for Example1.
    std::vector<QString> shown;
};

const Example kExamples[] = {
    {"Example1", 0, {598, 155}, {563, 351}, shownAs({45, 35, 60, 140})},
    // 150 only with pi taken as 3.14; 3.14159... would give 149.
    {"Example2", 1, {564, 117}, {563, 351}, shownAs({50, 40, 60, 150})},
    {"Example3", 2, {566, 234}, {541, 368}, shownAs({50, 30, 50, 130})},
    // D outside the triangle ABC: no longer a dart, still the sum.
    {"Example4", 3, {325, 114}, {592, 339}, shownAs({80, 60, 70, 210})},
};

// Captions of a fresh window, and again after a reset; here too 41 + 35 + 56 = 132. They differ
// from every row of kExamples, so a missed calculation can't pass for a done one.
const std::vector<QString> kInitialShown = shownAs({41, 35, 56, 132});

// Returns the checked buttons as a list, so one comparison with a single-element list shows both
// that the expected button is checked and that no other in options() is.
std::vector<QAbstractButton*> selected(Controls& c) {
    std::vector<QAbstractButton*> v;
    for (QAbstractButton* b : c.options())
        if (b->isChecked()) v.push_back(b);
    return v;
}

TEST_F(AnglePanelTest, TheBoxShowsAndHidesTheRowsAndTheExamples) {
    auto expectRows = [&](bool shown) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c().Label3[i]->isVisible(), shown);
            EXPECT_EQ(c().Label5[i]->isVisible(), shown);
            EXPECT_EQ(c().Label6[i]->isVisible(), shown);
            EXPECT_EQ(c().Option3[i]->isVisible(), shown);
        }
        EXPECT_EQ(s().angleShown, shown ? 1 : 0);
        EXPECT_EQ(c().Check2->isChecked(), shown);
    };
    expectRows(false);

    choose(c().Check2);
    expectRows(true);
    EXPECT_EQ(captions(), kInitialShown);
    for (auto* o : c().Option3) EXPECT_FALSE(o->isChecked());

    choose(c().Check2);
    expectRows(false);
    choose(c().Check2);
    expectRows(true);
}

// Showing computes the values of the figure as it stands; hiding computes
// nothing, and neither touches the canvas.
TEST_F(AnglePanelTest, ShowingComputesTheValuesAndHidingDoesNot) {
    const paint::Bitmap before = bitmap();
    s().A = kExamples[0].A;  // moved behind the panel's back: no calculation yet
    s().D = kExamples[0].D;
    ASSERT_EQ(captions(), kInitialShown);

    choose(c().Check2);
    EXPECT_EQ(captions(), kExamples[0].shown);

    // The state now holds Example4's points while the captions still show Example1's. A
    // calculation on hiding would turn 140 into 210 in the last caption.
    s().A = kExamples[3].A;
    s().D = kExamples[3].D;
    choose(c().Check2);
    EXPECT_EQ(captions(), kExamples[0].shown);
    EXPECT_EQ(differingPixels(bitmap(), before), 0);
}

TEST_F(AnglePanelTest, AfterADragWhileHiddenShowingShowsTheCurrentValues) {
    // Drags A and D onto Example1's positions.
    drag({600, 150}, {598, 155});
    drag({550, 350}, {563, 351});
    ASSERT_EQ(s().A.x, 598);
    ASSERT_EQ(s().D.y, 351.0f);
    choose(c().Check2);
    EXPECT_EQ(captions(), kExamples[0].shown);
}

class ExampleTest : public CommandsTest, public testing::WithParamInterface<Example> {};

TEST_P(ExampleTest, PlacesAAndDAndShowsTheirAngles) {
    const Example& e = GetParam();
    // The figure this example shows, painted on a clean canvas.
    DesktopWindow reference;
    // The reference is given the points first, then cleared, calculated and painted, so its canvas
    // holds the marks for this figure alone. It is never clicked, which keeps the button handling
    // out of the expected picture.
    reference.state().A = e.A;
    reference.state().D = e.D;
    reference.clearCanvas();
    reference.CalcAngles();
    reference.PaintAngleMarks();

    // The example buttons are visible only while the box is checked, so the panel has to be opened
    // before one can be clicked.
    choose(c().Check2);
    choose(c().Option3[e.index]);

    EXPECT_EQ(s().A.x, e.A.x);
    EXPECT_EQ(s().A.y, e.A.y);
    EXPECT_EQ(s().D.x, e.D.x);
    EXPECT_EQ(s().D.y, e.D.y);
    EXPECT_EQ(captions(), e.shown);
    // The outline has to follow the points: Line1[0] starts at A, Line1[2] ends at D and Line1[3]
    // closes the figure from D back to A.
    EXPECT_EQ(QPointF(c().Line1[0]->x1(), c().Line1[0]->y1()), QPointF(e.A.x, e.A.y));
    EXPECT_EQ(QPointF(c().Line1[2]->x2(), c().Line1[2]->y2()), QPointF(e.D.x, e.D.y));
    EXPECT_EQ(QPointF(c().Line1[3]->x1(), c().Line1[3]->y1()), QPointF(e.D.x, e.D.y));
    EXPECT_EQ(QPointF(c().Line1[3]->x2(), c().Line1[3]->y2()), QPointF(e.A.x, e.A.y));
    // The labels keep a fixed offset from their points. For Example1, A's label goes to (598 - 10,
    // 155 - 55) = (588, 100) and D's to (563 - 50, 351 - 20) = (513, 331).
    EXPECT_EQ(c().Label2[0]->pos(), QPoint(int(e.A.x) - 10, int(e.A.y) - 55));
    EXPECT_EQ(c().Label2[3]->pos(), QPoint(int(e.D.x) - 50, int(e.D.y) - 20));
    // The old sectors are gone and the new ones painted.
    EXPECT_EQ(differingPixels(bitmap(), reference.controls().gamen->bitmap()), 0);
    EXPECT_EQ(selected(c()), std::vector<QAbstractButton*>{c().Option3[e.index]});
}

INSTANTIATE_TEST_SUITE_P(AllFour, ExampleTest, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnglePanelTest, AnExampleAppliesOnlyWhenItsButtonBecomesSelected) {
    choose(c().Check2);
    choose(c().Option3[0]);
    drag({598, 155}, {640, 185});
    ASSERT_EQ(s().A.x, 640);

    choose(c().Option3[0]);  // already selected: nothing happens
    EXPECT_EQ(s().A.x, 640);
    EXPECT_EQ(s().A.y, 185);

    choose(c().Option3[1]);
    choose(c().Option3[0]);
    EXPECT_EQ(s().A.x, 598);
    EXPECT_EQ(s().A.y, 155);
    EXPECT_EQ(captions(), kExamples[0].shown);

    // The reset brings the initial figure back but keeps the selection.
    click(c().Command1);
    EXPECT_TRUE(c().Option3[0]->isChecked());
    // Still selected, so this click applies nothing: A stays at the initial (600, 150) instead of
    // going to (598, 155).
    choose(c().Option3[0]);
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(captions(), kInitialShown);
}

// Whatever other button of the group gets selected, the example loses its
// selection and choosing it again applies it again.
struct Deselect {
    const char* name;
    std::function<QAbstractButton*(Controls&)> act;  // returns the button now selected
};

class DeselectTest : public CommandsTest, public testing::WithParamInterface<Deselect> {};

// Selects Example3, resets the figure, lets the case select another button, then chooses Example3
// again. The final 566 can come only from the example being applied a second time; had it kept its
// selection, the last click would have done nothing.
TEST_P(DeselectTest, AnotherSelectionLetsTheExampleApplyAgain) {
    choose(c().Check2);
    choose(c().Option3[2]);
    click(c().Command1);
    ASSERT_EQ(s().A.x, 600);

    QAbstractButton* now = GetParam().act(c());
    EXPECT_EQ(selected(c()), std::vector<QAbstractButton*>{now});

    choose(c().Option3[2]);
    EXPECT_EQ(selected(c()), std::vector<QAbstractButton*>{c().Option3[2]});
    EXPECT_EQ(s().A.x, 566);
    EXPECT_EQ(s().A.y, 234);
    EXPECT_EQ(captions(), kExamples[2].shown);
}

INSTANTIATE_TEST_SUITE_P(Group, DeselectTest,
                         testing::Values(Deselect{"AnotherExample",
                                                  [](Controls& c) -> QAbstractButton* {
                                                      choose(c.Option3[3]);
                                                      return c.Option3[3];
                                                  }},
                                         Deselect{"MemoPenOn",
                                                  [](Controls& c) -> QAbstractButton* {
                                                      // Turning the memo tool on selects Option1[0] by
                                                      // itself, and that alone must take the selection
                                                      // from the example.
                                                      click(c.Command3);
                                                      return c.Option1[0];
                                                  }},
                                         Deselect{"ThickGreenPen",
                                                  [](Controls& c) -> QAbstractButton* {
                                                      click(c.Command3);
                                                      choose(c.Option1[5]);
                                                      return c.Option1[5];
                                                  }},
                                         Deselect{"LineToolOn",
                                                  [](Controls& c) -> QAbstractButton* {
                                                      click(c.Command5);
                                                      return c.Option2[3];
                                                  }},
                                         Deselect{"RedLines",
                                                  [](Controls& c) -> QAbstractButton* {
                                                      click(c.Command5);
                                                      choose(c.Option2[0]);
                                                      return c.Option2[0];
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

// An example ends whichever tool is on, erases memo strokes, and leaves the
// straight lines, their boxes, the grid and "nonClear" as they were.
enum class Tool { None, MemoEraser, Lines };

class ExampleToolTest : public CommandsTest, public testing::WithParamInterface<Tool> {};

TEST_P(ExampleToolTest, TurnsTheToolOffAndKeepsTheStraightLines) {
    // Panel, grid and Check3 are switched on before the example, so that their state afterwards
    // shows whether it left them alone.
    choose(c().Check2);
    click(c().Command4);
    choose(c().Check3);
    // A finished straight line in slot 1 and a memo stroke.
    c().Line4[0]->setStart(100, 60);
    c().Line4[0]->setEnd(300, 90);
    c().Check1[0]->setChecked(true);
    // Painted straight into the bitmap, with no tool on; the point (250, 560) checked later lies
    // on this stroke.
    bitmap().line(100, 560, 400, 560, paint::kGreen);
    surface()->showChanges();

    switch (GetParam()) {
        case Tool::None:
            break;
        case Tool::MemoEraser:
            click(c().Command3);
            choose(c().Option1[3]);
            ASSERT_TRUE(c().Shape1->isVisible());
            break;
        case Tool::Lines:
            click(c().Command5);
            // Slot 1 is taken by the line set up above, so the tool comes on at slot 2.
            ASSERT_EQ(s().lineSlot, 2);
            break;
    }
    const double slot = s().lineSlot;

    choose(c().Option3[1]);

    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    for (auto* o : c().Option1) EXPECT_FALSE(o->isEnabled());
    for (auto* o : c().Option2) EXPECT_FALSE(o->isEnabled());
    EXPECT_FALSE(c().Command3->font().bold());
    EXPECT_FALSE(c().Command5->font().bold());
    EXPECT_FALSE(c().Shape1->isVisible());
    EXPECT_EQ(bitmap().pixel(250, 560), paint::paletteColor(paint::kWhite));  // stroke erased

    EXPECT_TRUE(c().Check1[0]->isChecked());
    EXPECT_EQ(
        QLineF(c().Line4[0]->x1(), c().Line4[0]->y1(), c().Line4[0]->x2(), c().Line4[0]->y2()),
        QLineF(100, 60, 300, 90));
    EXPECT_EQ(s().lineSlot, slot);
    EXPECT_EQ(s().gridOn, 1);
    EXPECT_TRUE(c().Command4->font().bold());
    EXPECT_TRUE(c().Check3->isChecked());
    EXPECT_EQ(s().angleShown, 1);

    // With no tool on, a press near A drags it again.
    drag({564, 117}, {580, 130});
    // The press was at Example2's A, (564, 117), so the move to (580, 130) shows both that the
    // example set A there and that no tool catches the drag.
    EXPECT_EQ(s().A.x, 580);
    EXPECT_EQ(s().A.y, 130);
}

INSTANTIATE_TEST_SUITE_P(WhileOn, ExampleToolTest,
                         testing::Values(Tool::None, Tool::MemoEraser, Tool::Lines),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Tool::None:
                                     return std::string("NoTool");
                                 case Tool::MemoEraser:
                                     return std::string("MemoEraser");
                                 case Tool::Lines:
                                     return std::string("StraightLines");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace commands_test
