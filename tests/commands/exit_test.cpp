/*
 * Checks that clicking Command2 ends the program through the platform exactly once, whatever is
 * under way in the window. A ToolCase first brings the window into some state, such as a
 * half-drawn stroke or a held print. The single test body then snapshots the window and the
 * platform's counters, clicks, and compares both.
 */
#include <functional>

#include "commands_fixture.h"

namespace commands_test {
namespace {

// Declared ahead because ToolCase's setUp takes a reference to the class, while the class needs
// ToolCase as its parameter type.
class ExitTest;

struct ToolCase {
    const char* name;
    std::function<void(ExitTest&)> setUp;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter.
void PrintTo(const ToolCase& k, std::ostream* os) {
    *os << k.name;
}

// The using-declarations make the fixture's helpers public, since the lambdas in the table are not
// members and could not call protected ones.
class ExitTest : public CommandsTest, public testing::WithParamInterface<ToolCase> {
public:
    using CommandsTest::click;
    using CommandsTest::move;
    using CommandsTest::press;
    using CoreWindowTest::c;
    using CoreWindowTest::form;
    using CoreWindowTest::platform;
};

// 終了 hands the end to the platform at once, and asks or tells nothing
// first: whatever is under way, nothing is saved and nothing is finished.
TEST_P(ExitTest, TheExitButtonEndsTheProgramWhateverToolIsOn) {
    GetParam().setUp(*this);
    // Taken after the setup, so that only what the exit click changes can show up as a difference.
    const std::vector<std::string> before = windowSnapshot(form());
    // The setup may itself have prompted or printed, as in PrintUnderWay, so both counts are
    // compared with their values here and not with zero.
    const std::size_t prompts = platform.prompts.size();
    const int prints = platform.prints;

    click(c().Command2);

    EXPECT_EQ(platform.ends, 1);
    EXPECT_EQ(platform.prompts.size(), prompts);
    EXPECT_EQ(platform.prints, prints);
    // Offers and messages are compared with empty lists, so a case whose setup causes one fails
    // here even if the exit adds none.
    EXPECT_EQ(platform.offers, std::vector<std::string>{});
    EXPECT_EQ(platform.told, std::vector<std::string>{});
    EXPECT_EQ(changedLines(before, windowSnapshot(form())), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tools, ExitTest,
                         testing::Values(ToolCase{"NoTool", [](ExitTest&) {}},
                                         ToolCase{"DraggingA",
                                                  [](ExitTest& t) {
                                                      // Presses on A's initial position and never
                                                      // releases, so the drag is still going on when the
                                                      // exit is clicked.
                                                      t.press(600, 150);
                                                      t.move(620, 170);
                                                  }},
                                         ToolCase{"MemoPenMidStroke",
                                                  [](ExitTest& t) {
                                                      t.click(t.c().Command3);
                                                      t.press(100, 100);
                                                      t.move(200, 150);
                                                  }},
                                         ToolCase{"Eraser",
                                                  [](ExitTest& t) {
                                                      t.click(t.c().Command3);
                                                      t.click(t.c().Option1[7]);
                                                  }},
                                         ToolCase{"StretchingAStraightLine",
                                                  [](ExitTest& t) {
                                                      t.click(t.c().Command5);
                                                      t.press(100, 100);
                                                      t.move(200, 150);
                                                  }},
                                         ToolCase{"GridAndPanelShown",
                                                  [](ExitTest& t) {
                                                      t.click(t.c().Command4);
                                                      t.click(t.c().Check2);
                                                  }},
                                         ToolCase{"PrintUnderWay",
                                                  [](ExitTest& t) {
                                                      // Both the hold and the name have to be in place
                                                      // before the click that starts the print.
                                                      t.platform.holdPrints = true;
                                                      t.platform.names.push_back("太郎");
                                                      t.click(t.c().Command6);
                                                      // Without a print still under way, this case would
                                                      // test no more than NoTool does.
                                                      ASSERT_TRUE(
                                                          t.form().printCommand().isPrinting());
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace commands_test
