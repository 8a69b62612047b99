// A print that cannot reach a printer tells the learner so, and the window
// is afterwards exactly as before, apart from what every print changes: the
// name label and the background picture. A print service that never
// answers leaves the window working while the print waits. The faults of a
// running print service (a stopped queue, one that rejects jobs, the
// service stopping in the middle) are in tests/scripts/print-faults.sh.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <string>

#include "print_fixture.h"
#include "support/silent_print_service.h"

namespace reliability_test {
namespace {

enum class Save { No, DialogCancelled, IntoMissingFolder, IntoFolder };

struct FaultCase {
    const char* name;
    const char* answer;
    Save save;
    bool failedPdfMessage;  // the PDF could not be written either
};

class NoPrintServiceTest : public PrintingWindowTest,
                           public testing::WithParamInterface<FaultCase> {};

TEST_P(NoPrintServiceTest, SaysSoAndLeavesTheLessonAsItWas) {
    const FaultCase& k = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file =
        dir.filePath(k.save == Save::IntoMissingFolder ? "missing/page.pdf" : "page.pdf");
    ui->wantPdf = k.save != Save::No;
    if (k.save == Save::IntoMissingFolder || k.save == Save::IntoFolder) ui->files << file;
    test_support::lessonUnderWay(*form);
    ASSERT_EQ(s().lineMode, 1);
    const QStringList before = test_support::windowSnapshot(*form);

    print(QString::fromUtf8(k.answer));

    const QStringList after = test_support::windowSnapshot(*form);
    EXPECT_EQ(test_support::changedLines(before, after), QStringList{});
    EXPECT_EQ(after.size(), before.size());
    const bool printed = *k.answer != '\0';
    QStringList told;
    if (printed) told << QString::fromStdString(commands::PrintCommand::noPrinterMessage());
    if (k.failedPdfMessage)
        told << QString::fromStdString(commands::PrintCommand::pdfFailedMessage());
    EXPECT_EQ(ui->offers, told);
    EXPECT_EQ(c().Label7->text(),
              printed ? QStringLiteral("名前：") + QString::fromUtf8(k.answer) : QString());
    EXPECT_EQ(c().gamen->bitmap().hasBackground(), printed);
    EXPECT_EQ(QFileInfo(file).size() > 0, k.save == Save::IntoFolder);

    // The straight-line tool, still on, puts the next line into slot 2.
    test_support::leftDrag(*form, QPointF(60, 500), QPointF(400, 520));
    EXPECT_TRUE(c().Check1[1]->isChecked());
    EXPECT_EQ(c().Line4[1]->x2(), 400);
    EXPECT_EQ(c().Line4[1]->color(), QColor(255, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NoPrintServiceTest,
    testing::Values(FaultCase{"EmptyAnswer", "", Save::No, false},
                    FaultCase{"NoPdf", "太郎", Save::No, false},
                    FaultCase{"SaveDialogCancelled", "太郎", Save::DialogCancelled, false},
                    FaultCase{"PdfIntoAMissingFolder", "太郎", Save::IntoMissingFolder, true},
                    FaultCase{"PdfSaved", "太郎", Save::IntoFolder, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// The event loop's pulse: the longest time between two ticks of a 10 ms
// timer, which the loop serves only while nothing blocks it.
class Pulse {
public:
    Pulse() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestGapMs = std::max(longestGapMs, since_.restart());
            ++ticks;
        });
        since_.start();
        timer_.start(10);
    }
    qint64 longestGapMs = 0;
    int ticks = 0;

private:
    QTimer timer_;
    QElapsedTimer since_;
};

// The service takes the connection and never answers. The window goes on:
// the click returns at once, the event loop keeps its pulse, a drag moves A
// and repaints, a second click on 印刷 is ignored; within five seconds of
// OK the learner is told that the printer does not answer, and the PDF
// offered instead is written at once.
TEST_F(PrintingWindowTest, APrintServiceThatNeverAnswersLeavesTheWindowWorking) {
    test_support::SilentPrintService service(std::chrono::seconds(15));
    test_support::PrintServiceAt pointedAt(service.address());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    ui->wantPdf = true;
    ui->files << file;
    ui->answers << QStringLiteral("太郎");
    PaintCounter canvas(c().gamen->surface());
    Pulse pulse;

    QElapsedTimer sinceOk;  // the name is answered at once: the click is OK
    sinceOk.start();
    c().Command6->click();
    const qint64 clickMs = sinceOk.elapsed();
    // Bounds far below the seconds a blocked window waits, and far above
    // what a loaded machine adds.
    EXPECT_LT(clickMs, 1000) << "the window was busy after OK";
    ASSERT_TRUE(form->printCommand().isPrinting());

    QTest::qWait(300);
    canvas.paints = 0;
    test_support::leftDrag(*form, QPointF(600, 150), QPointF(560, 120));
    QTest::qWait(50);
    EXPECT_EQ(s().A.x, 560);
    EXPECT_EQ(s().A.y, 120);
    EXPECT_GT(canvas.paints, 0) << "the canvas did not repaint";
    c().Command6->click();
    EXPECT_EQ(ui->prompts, 1) << "a second print started while the first waited";
    EXPECT_TRUE(form->printCommand().isPrinting());
    EXPECT_GE(service.connections(), 1);

    ASSERT_TRUE(test_support::waitForPrint(form->printCommand(), 20000));
    const qint64 toMessageMs = sinceOk.elapsed();
    std::printf(
        "never-answering print service: %lld ms from OK to the message and the PDF written\n",
        static_cast<long long>(toMessageMs));
    EXPECT_LT(toMessageMs, 5000);
    EXPECT_EQ(ui->offers,
              QStringList{QString::fromStdString(commands::PrintCommand::noAnswerMessage())});
    EXPECT_EQ(ui->suggestedFiles, QStringList{QStringLiteral("多角形と角_太郎.pdf")});
    EXPECT_EQ(pdfPages(file), 1);
    EXPECT_LT(pulse.longestGapMs, 1000)
        << "the event loop stopped for " << pulse.longestGapMs << " ms";
    EXPECT_GT(pulse.ticks, 50);
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：太郎"));

    // Once told, the next print goes on as the first.
    ui->wantPdf = false;
    print(QStringLiteral("花子"));
    EXPECT_EQ(ui->prompts, 2);
    EXPECT_EQ(ui->offers,
              (QStringList{QString::fromStdString(commands::PrintCommand::noAnswerMessage()),
                           QString::fromStdString(commands::PrintCommand::noAnswerMessage())}));
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：花子"));
}

// A wait that libcups itself would not cut short (a hanging host-name
// lookup, here the service's own limits set past the test): the window still
// tells the learner within five seconds, and the next print goes on.
TEST_F(PrintingWindowTest, AWaitPastTheServiceLimitsIsStillToldInTime) {
    test_support::SilentPrintService service(std::chrono::seconds(30));
    test_support::PrintServiceAt pointedAt(service.address());
    printing::Limits patient;
    patient.connect = patient.answer = std::chrono::seconds(60);
    form->platform().setLimits(patient);
    ui->answers << QStringLiteral("太郎");
    QElapsedTimer sinceOk;
    sinceOk.start();
    c().Command6->click();
    ASSERT_TRUE(form->printCommand().isPrinting());
    ASSERT_TRUE(test_support::waitForPrint(form->printCommand(), 20000));
    const qint64 toMessageMs = sinceOk.elapsed();
    std::printf("print service past its limits: %lld ms from OK to the message\n",
                static_cast<long long>(toMessageMs));
    EXPECT_LT(toMessageMs, 5000);
    EXPECT_GE(toMessageMs, 4000);  // the deadline, not the service's limits, told
    EXPECT_EQ(ui->offers,
              QStringList{QString::fromStdString(commands::PrintCommand::noAnswerMessage())});

    print(QStringLiteral("花子"));
    EXPECT_EQ(ui->prompts, 2);
    EXPECT_EQ(ui->offers,
              (QStringList{QString::fromStdString(commands::PrintCommand::noAnswerMessage()),
                           QString::fromStdString(commands::PrintCommand::noAnswerMessage())}));
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：花子"));
}

// Closing the window while the print waits on the service: the window goes
// at once, and nothing is told afterwards.
TEST_F(PrintingWindowTest, ClosingTheWindowWhileAPrintWaitsEndsAtOnce) {
    test_support::SilentPrintService service(std::chrono::seconds(15));
    test_support::PrintServiceAt pointedAt(service.address());
    ui->answers << QStringLiteral("太郎");
    c().Command6->click();
    ASSERT_TRUE(form->printCommand().isPrinting());
    QTest::qWait(200);
    QElapsedTimer t;
    t.start();
    form.reset();
    const qint64 closeMs = t.elapsed();
    std::printf("closing the window during a print: %lld ms\n", static_cast<long long>(closeMs));
    EXPECT_LT(closeMs, 2500);
    QTest::qWait(500);  // an outcome that still arrived would reach a destroyed window
}

}  // namespace
}  // namespace reliability_test
