// 終了 and closing the window end the program at once. Each case runs the
// event loop in a child process, since a quit application does not come back.
#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "commands_fixture.h"

namespace commands_test {
namespace {

constexpr int kStillRunning = 7;

// Runs the window's event loop with `act` as its first event and ends the
// process with 0 if the loop ended by itself within a few seconds.
[[noreturn]] void runUntilQuit(std::function<void(Form1&)> setUp, std::function<void(Form1&)> act) {
    Form1 form;
    form.show();
    setUp(form);
    QTimer::singleShot(0, &form, [&] { act(form); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(kStillRunning); });
    std::exit(QApplication::exec());
}

struct ToolCase {
    const char* name;
    std::function<void(Form1&)> setUp;
};

class ExitTest : public testing::TestWithParam<ToolCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(ExitTest, TheExitButtonEndsTheProgramWhateverToolIsOn) {
    EXPECT_EXIT(runUntilQuit(GetParam().setUp, [](Form1& f) { click(f.controls().Command2); }),
                testing::ExitedWithCode(0), "");
}

TEST_P(ExitTest, ClosingTheWindowEndsTheProgram) {
    EXPECT_EXIT(runUntilQuit(GetParam().setUp, [](Form1& f) { f.close(); }), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ExitTest,
    testing::Values(ToolCase{"NoTool", [](Form1&) {}},
                    ToolCase{"MemoPen", [](Form1& f) { click(f.controls().Command3); }},
                    ToolCase{"StretchingAStraightLine",
                             [](Form1& f) {
                                 click(f.controls().Command5);
                                 QTest::mousePress(f.controls().gamen->surface(), Qt::LeftButton, {},
                                                   QPoint(100, 100));
                                 QTest::mouseMove(f.controls().gamen->surface(), QPoint(200, 150));
                             }},
                    ToolCase{"GridAndPanelShown",
                             [](Form1& f) {
                                 click(f.controls().Command4);
                                 choose(f.controls().Check2);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace commands_test
