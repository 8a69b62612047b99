// A print that cannot reach a printer tells the learner so, and the window
// is afterwards exactly as before, apart from what every print changes: the
// name label and the background picture. The faults of a running print
// service (a stopped queue, one that rejects jobs, the service stopping in
// the middle) are in tests/scripts/print-faults.sh.
#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "print_fixture.h"

namespace reliability_test {
namespace {

enum class Save { No, DialogCancelled, IntoMissingFolder, IntoFolder };

struct FaultCase {
    const char* name;
    const char* answer;
    Save save;
    bool failedPdfMessage;  // the PDF could not be written either
};

class NoPrintServiceTest : public PrintingWindowTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(NoPrintServiceTest, SaysSoAndLeavesTheLessonAsItWas) {
    const FaultCase& k = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(k.save == Save::IntoMissingFolder ? "missing/page.pdf" : "page.pdf");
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
    if (printed) told << PrintCommand::noPrinterMessage();
    if (k.failedPdfMessage) told << PrintCommand::pdfFailedMessage();
    EXPECT_EQ(ui->offers, told);
    EXPECT_EQ(c().Label7->text(), printed ? QStringLiteral("名前：") + QString::fromUtf8(k.answer) : QString());
    EXPECT_EQ(c().gamen->bitmap().hasBackground(), printed);
    EXPECT_EQ(QFileInfo(file).size() > 0, k.save == Save::IntoFolder);

    // The straight-line tool, still on, puts the next line into slot 2.
    test_support::leftDrag(*form, QPointF(60, 500), QPointF(400, 520));
    EXPECT_TRUE(c().Check1[1]->isChecked());
    EXPECT_EQ(c().Line4[1]->x2(), 400);
    EXPECT_EQ(c().Line4[1]->color(), QColor(255, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Answers, NoPrintServiceTest,
                         testing::Values(FaultCase{"EmptyAnswer", "", Save::No, false},
                                         FaultCase{"NoPdf", "太郎", Save::No, false},
                                         FaultCase{"SaveDialogCancelled", "太郎", Save::DialogCancelled, false},
                                         FaultCase{"PdfIntoAMissingFolder", "太郎", Save::IntoMissingFolder, true},
                                         FaultCase{"PdfSaved", "太郎", Save::IntoFolder, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability_test
