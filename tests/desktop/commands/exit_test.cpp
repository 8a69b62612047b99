// 終了 and closing the window end the program at once. Each case runs the
// event loop in a child process, since a quit application does not come back.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "commands_fixture.h"
#include "desktop/DesktopPlatform.h"
#include "support/silent_print_service.h"

namespace commands_test {
namespace {

constexpr int kStillRunning = 7;

// Runs the window's event loop with `act` as its first event and ends the
// process with 0 if the loop ended by itself within a few seconds and the
// window then went, as at the end of main(), without hanging.
[[noreturn]] void runUntilQuit(std::function<void(DesktopWindow&)> setUp,
                               std::function<void(DesktopWindow&)> act) {
    alarm(10);  // a hang ends the process with SIGALRM, which fails the test
    int code = 0;
    {
        DesktopWindow form;
        form.show();
        setUp(form);
        QTimer::singleShot(0, &form, [&] { act(form); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(kStillRunning); });
        code = QApplication::exec();
    }
    std::exit(code);
}

class NameOnlyUi : public PrintUi {
public:
    QString askName(QWidget*, const QString&, const QString&) override {
        return QStringLiteral("太郎");
    }
    bool offerPdf(QWidget*, const QString&) override { return false; }
    void inform(QWidget*, const QString&) override {}
    QString choosePdfFile(QWidget*, const QString&) override { return {}; }
};

// A print under way, waiting on a print service that never answers.
void printWaitingOnTheService(DesktopWindow& f) {
    static test_support::SilentPrintService* const service =
        new test_support::SilentPrintService(std::chrono::seconds(30));
    setenv("CUPS_SERVER", service->address().c_str(), 1);
    f.platform().setUi(std::make_unique<NameOnlyUi>());
    click(f.controls().Command6);
    QTest::qWait(300);  // the request is under way
    if (!f.printCommand().isPrinting()) std::exit(9);
}

struct ToolCase {
    const char* name;
    std::function<void(DesktopWindow&)> setUp;
};

class ExitTest : public testing::TestWithParam<ToolCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(ExitTest, TheExitButtonEndsTheProgramWhateverToolIsOn) {
    EXPECT_EXIT(
        runUntilQuit(GetParam().setUp, [](DesktopWindow& f) { click(f.controls().Command2); }),
        testing::ExitedWithCode(0), "");
}

TEST_P(ExitTest, ClosingTheWindowEndsTheProgram) {
    EXPECT_EXIT(runUntilQuit(GetParam().setUp, [](DesktopWindow& f) { f.close(); }),
                testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ExitTest,
    testing::Values(ToolCase{"NoTool", [](DesktopWindow&) {}},
                    ToolCase{"MemoPen", [](DesktopWindow& f) { click(f.controls().Command3); }},
                    ToolCase{"StretchingAStraightLine",
                             [](DesktopWindow& f) {
                                 click(f.controls().Command5);
                                 QTest::mousePress(f.controls().gamen->surface(), Qt::LeftButton,
                                                   {}, QPoint(100, 100));
                                 QTest::mouseMove(f.controls().gamen->surface(), QPoint(200, 150));
                             }},
                    ToolCase{"GridAndPanelShown",
                             [](DesktopWindow& f) {
                                 click(f.controls().Command4);
                                 choose(f.controls().Check2);
                             }},
                    ToolCase{"PrintWaitingOnTheService", printWaitingOnTheService}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace commands_test
