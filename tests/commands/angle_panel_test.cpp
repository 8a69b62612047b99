#include <functional>

#include "commands_fixture.h"

namespace commands_test {
namespace {

using AnglePanelTest = CommandsTest;

struct Example {
    const char* name;
    int index;
    geometry::Vertex A;
    geometry::DentVertex D;
    std::vector<std::string> shown;
};

// Failures name the case, not its bytes.
void PrintTo(const Example& e, std::ostream* os) {
    *os << e.name;
}

const Example kExamples[] = {
    {"Example1", 0, {598, 155}, {563, 351}, shownAs({45, 35, 60, 140})},
    // 150 only with pi taken as 3.14; 3.14159... would give 149.
    {"Example2", 1, {564, 117}, {563, 351}, shownAs({50, 40, 60, 150})},
    {"Example3", 2, {566, 234}, {541, 368}, shownAs({50, 30, 50, 130})},
    // D outside the triangle ABC: no longer a dart, still the sum.
    {"Example4", 3, {325, 114}, {592, 339}, shownAs({80, 60, 70, 210})},
};

const std::vector<std::string> kInitialShown = shownAs({41, 35, 56, 132});

TEST_F(AnglePanelTest, TheBoxShowsAndHidesTheRowsAndTheExamples) {
    auto expectRows = [&](bool shown, const char* when) {
        SCOPED_TRACE(when);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(control(c().Label3[i]).visible, shown);
            EXPECT_EQ(control(c().Label5[i]).visible, shown);
            EXPECT_EQ(control(c().Label6[i]).visible, shown);
            EXPECT_EQ(control(c().Option3[i]).visible, shown);
        }
        EXPECT_EQ(s().angleShown, shown ? 1 : 0);
        EXPECT_EQ(control(c().Check2).checked, shown);
    };
    expectRows(false, "at start-up");

    click(c().Check2);
    expectRows(true, "first click");
    EXPECT_EQ(captions(), kInitialShown);
    for (auto id : c().Option3) EXPECT_FALSE(control(id).checked);
    EXPECT_EQ(selectedOptions(), std::vector<window::ControlId>{c().Option2[3]});

    click(c().Check2);
    expectRows(false, "second click");
    click(c().Check2);
    expectRows(true, "third click");
    // The box and the state move together whoever sets the box.
    c().setChecked(c().Check2, false);
    expectRows(false, "cleared from code");
}

// Showing computes the values of the figure as it stands; hiding computes
// nothing, and neither touches the canvas.
TEST_F(AnglePanelTest, ShowingComputesTheValuesOnceAndHidingComputesNothing) {
    const paint::Bitmap before = bitmap();
    bitmap().takeDamage();
    s().A = kExamples[0].A;  // moved behind the panel's back: no calculation yet
    s().D = kExamples[0].D;
    ASSERT_EQ(captions(), kInitialShown);

    click(c().Check2);
    EXPECT_EQ(captions(), kExamples[0].shown);
    const double dirAB = s().dirAB, dirDA = s().dirDA;

    s().A = kExamples[3].A;
    s().D = kExamples[3].D;
    click(c().Check2);  // hides
    EXPECT_EQ(captions(), kExamples[0].shown);
    EXPECT_EQ(s().dirAB, dirAB);
    EXPECT_EQ(s().dirDA, dirDA);

    click(c().Check2);  // shows again, and computes again
    EXPECT_EQ(captions(), kExamples[3].shown);

    EXPECT_EQ(differingPixels(bitmap(), before), 0);
    EXPECT_TRUE(bitmap().takeDamage().empty()) << "the canvas was cleared or repainted";
}

TEST_F(AnglePanelTest, AfterADragWhileHiddenShowingShowsTheCurrentValues) {
    // Drags A and D onto Example1's positions.
    drag(600, 150, 598, 155);
    drag(550, 350, 563, 351);
    ASSERT_EQ(s().A.x, 598);
    ASSERT_EQ(s().A.y, 155);
    ASSERT_EQ(s().D.x, 563);
    ASSERT_EQ(s().D.y, 351.0f);
    // The values follow the figure while the panel is hidden too.
    EXPECT_EQ(captions(), kExamples[0].shown);
    click(c().Check2);
    EXPECT_EQ(captions(), kExamples[0].shown);
}

class ExampleTest : public CommandsTest, public testing::WithParamInterface<Example> {};

TEST_P(ExampleTest, PlacesAAndDAndShowsTheirAngles) {
    const Example& e = GetParam();
    // The figure this example shows, placed and painted on a clean canvas.
    test_support::ScriptedPlatform referencePlatform;
    window::Form1 reference(referencePlatform);
    reference.state().A = e.A;
    reference.state().D = e.D;
    reference.PlaceSidesAndLetters();
    reference.clearCanvas();
    reference.CalcAngles();
    reference.PaintAngleMarks();
    // Memo strokes of the lesson so far, to be wiped with the old sectors.
    greenStroke(580);

    click(c().Check2);
    click(c().Option3[std::size_t(e.index)]);

    EXPECT_EQ(s().A.x, e.A.x);
    EXPECT_EQ(s().A.y, e.A.y);
    EXPECT_EQ(s().D.x, e.D.x);
    EXPECT_EQ(s().D.y, e.D.y);
    EXPECT_EQ(s().B.x, 100);
    EXPECT_EQ(s().B.y, 500);
    EXPECT_EQ(s().C.x, 650);
    EXPECT_EQ(s().C.y, 500);
    EXPECT_EQ(captions(), e.shown);

    const auto& l = [&](std::size_t i) { return overlays().line(canvas().Line1[i]); };
    EXPECT_EQ(l(0).x1, e.A.x);
    EXPECT_EQ(l(0).y1, e.A.y);
    EXPECT_EQ(l(2).x2, e.D.x);
    EXPECT_EQ(l(2).y2, e.D.y);
    EXPECT_EQ(l(3).x1, e.D.x);
    EXPECT_EQ(l(3).y1, e.D.y);
    EXPECT_EQ(l(3).x2, e.A.x);
    EXPECT_EQ(l(3).y2, e.A.y);
    const auto& letter = [&](std::size_t i) { return overlays().text(canvas().Label2[i]); };
    EXPECT_EQ(letter(0).left, e.A.x - 10);
    EXPECT_EQ(letter(0).top, e.A.y - 55);
    EXPECT_EQ(letter(3).left, e.D.x - 50);
    EXPECT_EQ(letter(3).top, e.D.y - 20);
    // All sides and letters where the figure's own placement puts them.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(describe(l(i)), describe(reference.overlays().line(reference.canvas().Line1[i])));
        const auto& want = reference.overlays().text(reference.canvas().Label2[i]);
        EXPECT_EQ(letter(i).left, want.left);
        EXPECT_EQ(letter(i).top, want.top);
    }
    // The old sectors and the stroke are gone and the new sectors painted.
    EXPECT_EQ(differingPixels(bitmap(), reference.gamen()), 0);
    EXPECT_EQ(selectedOptions(), std::vector<window::ControlId>{c().Option3[std::size_t(e.index)]});
    EXPECT_EQ(s().angleShown, 1);
}

INSTANTIATE_TEST_SUITE_P(AllFour, ExampleTest, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnglePanelTest, AnExampleAppliesOnlyWhenItsButtonBecomesSelected) {
    click(c().Check2);
    click(c().Option3[0]);
    drag(598, 155, 640, 185);
    ASSERT_EQ(s().A.x, 640);
    const paint::Bitmap dragged = bitmap();

    click(c().Option3[0]);  // already selected: nothing happens
    EXPECT_EQ(s().A.x, 640);
    EXPECT_EQ(s().A.y, 185);
    EXPECT_EQ(differingPixels(bitmap(), dragged), 0);

    // Hiding and showing the panel keeps the selection too.
    click(c().Check2);
    click(c().Check2);
    EXPECT_TRUE(control(c().Option3[0]).checked);
    click(c().Option3[0]);
    EXPECT_EQ(s().A.x, 640);
    EXPECT_EQ(s().A.y, 185);

    click(c().Option3[1]);
    click(c().Option3[0]);
    EXPECT_EQ(s().A.x, 598);
    EXPECT_EQ(s().A.y, 155);
    EXPECT_EQ(captions(), kExamples[0].shown);

    // The reset brings the initial figure back but keeps the selection.
    click(c().Command1);
    EXPECT_TRUE(control(c().Option3[0]).checked);
    EXPECT_EQ(selectedOptions(), std::vector<window::ControlId>{c().Option3[0]});
    const paint::Bitmap reset = bitmap();
    click(c().Option3[0]);
    EXPECT_EQ(s().A.x, 600);
    EXPECT_EQ(s().A.y, 150);
    EXPECT_EQ(s().D.x, 550);
    EXPECT_EQ(s().D.y, 350.0f);
    EXPECT_EQ(captions(), kInitialShown);
    EXPECT_EQ(differingPixels(bitmap(), reset), 0);
}

// Whatever other button of the group gets selected, the example loses its
// selection and choosing it again applies it again.
struct Deselect {
    const char* name;
    std::function<window::ControlId(window::Controls&)> act;  // returns the button now selected
};

void PrintTo(const Deselect& d, std::ostream* os) {
    *os << d.name;
}

class DeselectTest : public CommandsTest, public testing::WithParamInterface<Deselect> {};

TEST_P(DeselectTest, AnotherSelectionLetsTheExampleApplyAgain) {
    click(c().Check2);
    click(c().Option3[2]);
    click(c().Command1);
    ASSERT_EQ(s().A.x, 600);

    const window::ControlId now = GetParam().act(c());
    EXPECT_EQ(selectedOptions(), std::vector<window::ControlId>{now});
    EXPECT_EQ(c().selectedOption(), now);

    click(c().Option3[2]);
    EXPECT_EQ(selectedOptions(), std::vector<window::ControlId>{c().Option3[2]});
    EXPECT_EQ(s().A.x, 566);
    EXPECT_EQ(s().A.y, 234);
    EXPECT_EQ(s().D.x, 541);
    EXPECT_EQ(s().D.y, 368.0f);
    EXPECT_EQ(captions(), kExamples[2].shown);
}

// The learner's clicks on `ids` in turn; the last one clicked.
window::ControlId clickAll(window::Controls& c, std::initializer_list<window::ControlId> ids) {
    window::ControlId last = -1;
    for (auto id : ids) {
        c.activate(id);
        last = id;
    }
    return last;
}

INSTANTIATE_TEST_SUITE_P(
    Group, DeselectTest,
    testing::Values(Deselect{"AnotherExample",
                             [](window::Controls& c) { return clickAll(c, {c.Option3[3]}); }},
                    Deselect{"MemoPenOn",
                             [](window::Controls& c) {
                                 clickAll(c, {c.Command3});
                                 return c.Option1[0];
                             }},
                    Deselect{"ThickGreenPen",
                             [](window::Controls& c) {
                                 return clickAll(c, {c.Command3, c.Option1[5]});
                             }},
                    Deselect{"LineToolOn",
                             [](window::Controls& c) {
                                 clickAll(c, {c.Command5});
                                 return c.Option2[3];
                             }},
                    Deselect{"RedLines",
                             [](window::Controls& c) {
                                 return clickAll(c, {c.Command5, c.Option2[0]});
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// An example ends whichever tool is on, erases memo strokes, and leaves the
// straight lines, their boxes, the grid and "nonClear" as they were.
enum class Tool { None, MemoEraser, Lines };

class ExampleToolTest : public CommandsTest, public testing::WithParamInterface<Tool> {};

TEST_P(ExampleToolTest, TurnsTheToolOffAndKeepsTheStraightLines) {
    click(c().Check2);
    click(c().Command4);
    click(c().Check3);
    // A finished straight line in slot 1, drawn with the tool, and a stroke.
    click(c().Command5);
    drag(100, 60, 300, 90);
    click(c().Command5);
    ASSERT_TRUE(control(c().Check1[0]).checked);
    ASSERT_EQ(s().lineMode, 0);
    greenStroke(560);
    ASSERT_EQ(px(250, 560), paint::paletteColor(paint::kGreen));

    switch (GetParam()) {
        case Tool::None:
            break;
        case Tool::MemoEraser:
            click(c().Command3);
            click(c().Option1[3]);
            ASSERT_TRUE(overlays().shape().visible);
            ASSERT_EQ(s().memoMode, 1);
            break;
        case Tool::Lines:
            click(c().Command5);
            ASSERT_EQ(s().lineSlot, 2);
            ASSERT_EQ(s().lineMode, 1);
            break;
    }
    const double slot = s().lineSlot;

    click(c().Option3[1]);

    EXPECT_EQ(s().memoMode, 0);
    EXPECT_EQ(s().lineMode, 0);
    for (auto id : c().Option1) EXPECT_FALSE(control(id).enabled);
    for (auto id : c().Option2) EXPECT_FALSE(control(id).enabled);
    EXPECT_FALSE(control(c().Command3).bold);
    EXPECT_FALSE(control(c().Command5).bold);
    EXPECT_FALSE(overlays().shape().visible);
    EXPECT_EQ(px(250, 560), paint::paletteColor(paint::kWhite));  // stroke erased
    EXPECT_EQ(s().A.x, 564);
    EXPECT_EQ(captions(), kExamples[1].shown);

    EXPECT_TRUE(control(c().Check1[0]).checked);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_FALSE(control(c().Check1[i]).checked) << i;
    const window::LineOverlay& kept = overlays().line(canvas().Line4[0]);
    EXPECT_EQ(kept.x1, 100);
    EXPECT_EQ(kept.y1, 60);
    EXPECT_EQ(kept.x2, 300);
    EXPECT_EQ(kept.y2, 90);
    EXPECT_TRUE(kept.visible);
    EXPECT_EQ(s().lineSlot, slot);
    EXPECT_EQ(s().gridOn, 1);
    EXPECT_TRUE(control(c().Command4).bold);
    EXPECT_TRUE(control(c().Check3).checked);
    EXPECT_EQ(s().angleShown, 1);

    // With no tool on, a press near A drags it again.
    drag(564, 117, 580, 130);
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
