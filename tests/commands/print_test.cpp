#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "commands/PrintCommand.h"
#include "commands_fixture.h"
#include "support/offline.h"

namespace commands_test {
namespace {

// No test here may reach a real printer: the print service every test sees
// is a loopback port that nothing listens on, set before anything asks for
// a printer.
const bool kNoPrintService = [] {
    test_support::withoutPrintService();
    return true;
}();

// Answers in the learner's place and records what the learner was told.
class FakePrintUi : public PrintUi {
public:
    QStringList answers;  // one per prompt, in turn
    bool wantPdf = false;
    QStringList files;  // one per save dialog, in turn; none left: Cancel

    QStringList prompts, titles, offers;
    int fileDialogs = 0;

    QString askName(QWidget*, const QString& prompt, const QString& title) override {
        prompts << prompt;
        titles << title;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    bool offerPdf(QWidget*, const QString& message) override {
        offers << message;
        return wantPdf;
    }
    QString choosePdfFile(QWidget*) override {
        ++fileDialogs;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

class PrintTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        ASSERT_TRUE(kNoPrintService);
        auto fake = std::make_unique<FakePrintUi>();
        ui = fake.get();
        form->printCommand().setUi(std::move(fake));
    }
    void print(const QString& answer) {
        ui->answers << answer;
        click(c().Command6);
    }
    FakePrintUi* ui = nullptr;
};

const paint::Pixel kGreenPixel = paint::paletteColor(paint::kGreen);
const paint::Pixel kWhitePixel = paint::paletteColor(paint::kWhite);

void drawStroke(Controls& c, int y) {
    c.gamen->bitmap().line(100, y, 400, y, paint::kGreen);
    c.gamen->surface()->showBitmapChanges();
}

TEST_F(PrintTest, AnEmptyAnswerChangesNothingAndPrintsNothing) {
    print(QString());
    EXPECT_EQ(ui->prompts, QStringList{QStringLiteral("名前を入力してください。\r\r名前を入力しないと印刷できません。")});
    EXPECT_EQ(ui->titles, QStringList{QStringLiteral("印刷")});
    EXPECT_TRUE(c().Label7->text().isEmpty());
    EXPECT_FALSE(bitmap().hasBackground());
    EXPECT_TRUE(ui->offers.isEmpty());

    // After a print, a refused one keeps the name and the old background.
    print(QStringLiteral("一郎"));
    ASSERT_EQ(ui->offers.size(), 1);
    drawStroke(c(), 600);
    print(QString());
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：一郎"));
    EXPECT_EQ(ui->offers.size(), 1);
    rightClick({400, 300});
    EXPECT_EQ(bitmap().pixel(250, 600), kWhitePixel);  // the later stroke was not copied
}

class PrintNameTest : public PrintTest, public testing::WithParamInterface<const char*> {};

// Every non-empty answer prints, exactly as typed.
TEST_P(PrintNameTest, AnyNonEmptyAnswerPrintsAsTyped) {
    const QString name = QString::fromUtf8(GetParam());
    print(name);
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：") + name);
    EXPECT_TRUE(bitmap().hasBackground());
    EXPECT_EQ(ui->offers, QStringList{PrintCommand::noPrinterMessage()});  // it went to print
}

INSTANTIATE_TEST_SUITE_P(Answers, PrintNameTest,
                         testing::Values("太郎", " ", "  山田 花子 ", "<b>x</b>", "<img src=\"a.png\">"));

// Markup in a name is shown as typed, not rendered: the dark pixels of the
// label reach its last character, which rendered markup would have dropped.
class MarkupNameTest : public PrintTest, public testing::WithParamInterface<const char*> {};

TEST_P(MarkupNameTest, ShowsLiterally) {
    const QString name = QString::fromUtf8(GetParam());
    print(name);
    Label* l = c().Label7;
    ASSERT_EQ(l->text(), QStringLiteral("名前：") + name);
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    const QImage shown = l->grab().toImage();
    int rightmostDark = -1;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            if (qGray(shown.pixel(x, y)) < 128) rightmostDark = x;
    const QFontMetrics fm(l->font());
    EXPECT_GT(rightmostDark, fm.horizontalAdvance(l->text().chopped(1)));
}

INSTANTIATE_TEST_SUITE_P(Names, MarkupNameTest,
                         testing::Values("<b>x</b>", "<img src=\"a.png\">", "<font color=red>赤</font>"));

TEST_F(PrintTest, TwoPrintsShowTheSecondName) {
    print(QStringLiteral("一郎"));
    print(QStringLiteral("二郎"));
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：二郎"));
    EXPECT_EQ(ui->offers.size(), 2);
    EXPECT_EQ(ui->prompts.size(), 2);
}

// The print copies the bitmap as the background picture: every later
// clearing brings back what was there at print time, behind new drawing.
class BackgroundTest : public PrintTest, public testing::WithParamInterface<bool> {};

TEST_P(BackgroundTest, TheCanvasAtPrintTimeComesBackBehindLaterDrawing) {
    const bool printed = GetParam();
    drawStroke(c(), 580);
    const paint::Pixel oldSectorAtA = bitmap().pixel(594, 158);
    ASSERT_NE(oldSectorAtA, kWhitePixel);
    if (printed) print(QStringLiteral("太郎"));
    drag({600, 150}, {300, 100});  // the figure moves: clear and repaint
    rightClick({400, 300});

    EXPECT_EQ(bitmap().pixel(250, 580), printed ? kGreenPixel : kWhitePixel);
    EXPECT_EQ(bitmap().pixel(594, 158), printed ? oldSectorAtA : kWhitePixel);
    // The sectors of the new figure lie over it.
    Form1 reference;
    reference.state().A = {300, 100};
    reference.clearCanvas();
    reference.CalcAngles();
    reference.PaintAngleMarks();
    const paint::Bitmap& fresh = reference.controls().gamen->bitmap();
    int sectorPixels = 0, kept = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            if (fresh.pixel(x, y) != kWhitePixel) {
                ++sectorPixels;
                kept += bitmap().pixel(x, y) == fresh.pixel(x, y);
            }
    EXPECT_GT(sectorPixels, 0);
    EXPECT_EQ(kept, sectorPixels);
}

INSTANTIATE_TEST_SUITE_P(PrintedOrNot, BackgroundTest, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Printed" : "NotPrinted"); });

// ---- Without a printer

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + program + " " + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST_F(PrintTest, WithoutAPrinterItSaysSoAndWritesNothingUnlessAsked) {
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    print(QStringLiteral("太郎"));
    EXPECT_EQ(ui->offers, QStringList{PrintCommand::noPrinterMessage()});
    EXPECT_EQ(ui->fileDialogs, 0);

    ui->wantPdf = true;  // the save dialog is cancelled
    print(QStringLiteral("太郎"));
    EXPECT_EQ(ui->offers.size(), 2);
    EXPECT_EQ(ui->fileDialogs, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // The window goes on as after any print.
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：太郎"));
    click(c().Command4);
    EXPECT_EQ(s().gridOn, 1);
}

TEST_F(PrintTest, TheChosenPdfIsOneLandscapePageWithTheWindowCentred) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("名前.pdf"));
    ui->wantPdf = true;
    ui->files << file;
    print(QStringLiteral("太郎"));
    ASSERT_TRUE(QFileInfo::exists(file));

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << info.toStdString();

    // The window at its own aspect ratio, as large as fits, centred.
    const QString raster = dir.filePath(QStringLiteral("page"));
    ASSERT_FALSE(run(QStringLiteral("pdftoppm"), {"-r", "72", "-singlefile", file, raster}).startsWith("FAILED"));
    const QImage page(raster + ".ppm");
    ASSERT_EQ(page.size(), QSize(842, 595));
    QRect content;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250) content |= QRect(x, y, 1, 1);
    EXPECT_NEAR(double(content.width()) / content.height(), 917.0 / 687.0, 0.02);
    EXPECT_TRUE(content.width() > 0.9 * page.width() || content.height() > 0.9 * page.height());
    EXPECT_NEAR(content.left(), page.width() - 1 - content.right(), 2);
    EXPECT_NEAR(content.top(), page.height() - 1 - content.bottom(), 2);
}

TEST_F(PrintTest, APdfThatCannotBeWrittenSaysSoAndOffersAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("page.pdf"));
    ui->wantPdf = true;
    ui->files << dir.filePath(QStringLiteral("no such folder/page.pdf")) << good;
    print(QStringLiteral("太郎"));
    EXPECT_EQ(ui->offers, (QStringList{PrintCommand::noPrinterMessage(), PrintCommand::pdfFailedMessage()}));
    EXPECT_EQ(ui->fileDialogs, 2);
    EXPECT_GT(QFileInfo(good).size(), 0);
}

// ---- The real dialogs, answered by a timer so no test waits on them

// Calls `answer` with the first visible top-level widget of type T once it
// appears; if none appears, closes every dialog so the test goes on.
template <typename T>
void whenShown(std::function<void(T*)> answer, bool& seen) {
    seen = false;
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=, &seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                timer->deleteLater();
                timer->stop();
                seen = true;
                answer(d);
                return;
            }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        }
    });
    timer->start(10);
}

struct PromptCase {
    const char* name;
    const char* typed;
    bool ok;
    const char* answer;
};

class NamePromptTest : public testing::TestWithParam<PromptCase> {};

TEST_P(NamePromptTest, TheInputDialogShowsTwoLinesAndStartsEmpty) {
    const PromptCase& k = GetParam();
    DialogPrintUi dialogs;
    for (int round = 0; round < 2; ++round) {  // empty again the second time
        SCOPED_TRACE(round);
        bool seen = false;
        QString title, label, startText;
        whenShown<QInputDialog>(
            [&](QInputDialog* d) {
                title = d->windowTitle();
                label = d->labelText();
                startText = d->textValue();
                d->setTextValue(QString::fromUtf8(k.typed));
                k.ok ? d->accept() : d->reject();
            },
            seen);
        const QString got = dialogs.askName(nullptr, PrintCommand::promptText(), QStringLiteral("印刷"));
        ASSERT_TRUE(seen);
        EXPECT_EQ(got, QString::fromUtf8(k.answer));
        EXPECT_EQ(title, QStringLiteral("印刷"));
        EXPECT_EQ(label.split('\n', Qt::SkipEmptyParts),
                  (QStringList{QStringLiteral("名前を入力してください。"),
                               QStringLiteral("名前を入力しないと印刷できません。")}));
        EXPECT_TRUE(startText.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, NamePromptTest,
                         testing::Values(PromptCase{"EmptyOk", "", true, ""},
                                         PromptCase{"NameCancelled", "太郎", false, ""},
                                         PromptCase{"NameOk", "太郎", true, "太郎"},
                                         PromptCase{"BlankOk", " ", true, " "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintDialogs, TheMessageOffersAPdfInJapanese) {
    DialogPrintUi dialogs;
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "do not save");
        bool seen = false;
        QString title, text;
        QStringList buttons;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
                title = box->windowTitle();
                text = box->text();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
                for (QAbstractButton* b : box->buttons())
                    if ((box->buttonRole(b) == QMessageBox::AcceptRole) == save) b->click();
            },
            seen);
        const bool got = dialogs.offerPdf(nullptr, PrintCommand::noPrinterMessage());
        ASSERT_TRUE(seen);
        EXPECT_EQ(got, save);
        EXPECT_EQ(title, QStringLiteral("印刷"));
        EXPECT_EQ(text, PrintCommand::noPrinterMessage());
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains(QStringLiteral("PDF ファイルに保存")));
        EXPECT_TRUE(buttons.contains(QStringLiteral("保存しない")));
    }
}

TEST(PrintDialogs, TheSaveDialogAsksForAPdfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    DialogPrintUi dialogs;
    bool seen = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
    whenShown<QFileDialog>(
        [&](QFileDialog* d) {
            mode = d->acceptMode();
            filters = d->nameFilters();
            d->selectFile(file);
            static_cast<QDialog*>(d)->accept();  // QFileDialog's own override is protected
        },
        seen);
    const QString got = dialogs.choosePdfFile(nullptr);
    ASSERT_TRUE(seen);
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(filters, QStringList{QStringLiteral("PDF ファイル (*.pdf)")});
    EXPECT_EQ(got, file);
    EXPECT_FALSE(QFileInfo::exists(file));  // choosing writes nothing yet
}

}  // namespace
}  // namespace commands_test
