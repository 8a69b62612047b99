/*
 * A click on Command6 starts a print, and FakePrintUi answers its questions from queues and
 * records what it was told. Since no print service can be reached, a print ends in the offer of a
 * PDF, and files written that way are examined with pdfinfo and, as pixels, through pdftoppm. The
 * label tests read screen and page through one function type, WindowPicture, so both face the same
 * checks. The last tests call DialogPrintUi directly; its dialogs block, so a timer set up
 * beforehand by whenShown has to answer them.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "commands_fixture.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/Fonts.h"
#include "support/offline.h"
#include "support/print_wait.h"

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

    QStringList prompts, offers, told, suggestedFiles;
    int fileDialogs = 0;

    QString askName(QWidget*, const QString& prompt, const QString&) override {
        prompts << prompt;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    bool offerPdf(QWidget*, const QString& message) override {
        offers << message;
        // The same answer goes to each offer until the test changes it. A print whose files keep
        // failing still comes to an end, because choosePdfFile runs out of entries and then
        // answers as if cancelled.
        return wantPdf;
    }
    void inform(QWidget*, const QString& message) override { told << message; }
    QString choosePdfFile(QWidget*, const QString& suggestedName) override {
        ++fileDialogs;
        suggestedFiles << suggestedName;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

class PrintTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        ASSERT_TRUE(kNoPrintService);
        auto fake = std::make_unique<FakePrintUi>();
        // The pointer is taken before the move; afterwards the platform owns the fake and ui
        // merely observes it, so it must not be used once the window is gone.
        ui = fake.get();
        form->platform().setUi(std::move(fake));
    }
    void print(const QString& answer) {
        // Queued before the click, because the prompt is answered while the print is under way;
        // the wait then lets the print finish before the caller checks anything.
        ui->answers << answer;
        click(c().Command6);
        EXPECT_TRUE(test_support::waitForPrint(form->printCommand()));
    }
    FakePrintUi* ui = nullptr;
};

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
    // Dark pixels must reach past the width of the text without its closing character. Rendered,
    // the first case would show a lone x after the prefix and stop far short of that.
    EXPECT_GT(rightmostDark, fm.horizontalAdvance(l->text().chopped(1)));
}

INSTANTIATE_TEST_SUITE_P(Names, MarkupNameTest,
                         testing::Values("<b>x</b>", "<img src=\"a.png\">",
                                         "<font color=red>赤</font>"));

TEST_F(PrintTest, TwoPrintsShowTheSecondName) {
    print(QStringLiteral("一郎"));
    print(QStringLiteral("二郎"));
    EXPECT_EQ(c().Label7->text(), QStringLiteral("名前：二郎"));
    EXPECT_EQ(ui->offers.size(), 2);
    EXPECT_EQ(ui->prompts.size(), 2);
}

// ---- Without a printer

QString run(const QString& program, const QStringList& args) {
    // Runs a tool and returns its output. A program that can't start, takes over 30 seconds,
    // crashes or exits with a non-zero code gives text beginning with FAILED instead, which
    // callers can look for.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + program + " " +
               QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST_F(PrintTest, WithoutAPrinterItSaysSoAndWritesNothingUnlessAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    print(QStringLiteral("太郎"));
    EXPECT_EQ(ui->offers,
              QStringList{QString::fromStdString(commands::PrintCommand::noPrinterMessage())});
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
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    // 842 x 595 points is A4 on its side, 297 x 210 mm at 72 points to the inch.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << info.toStdString();

    // The window at its own aspect ratio, as large as fits, centred.
    const QString raster = dir.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point, so the image must measure 842 x 595. With -singlefile the
    // output name gets no page number, just the extension.
    ASSERT_FALSE(run(QStringLiteral("pdftoppm"), {"-r", "72", "-singlefile", file, raster})
                     .startsWith("FAILED"));
    const QImage page(raster + ".ppm");
    ASSERT_EQ(page.size(), QSize(842, 595));
    // Grows into the bounding box of whatever is darker than near-white: a null rectangle united
    // with a pixel's gives that pixel's. Paper at grey 250 and above stays out.
    QRect content;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250) content |= QRect(x, y, 1, 1);
    EXPECT_NEAR(double(content.width()) / content.height(), 917.0 / 687.0, 0.02);
    // One side reaching 90 per cent is enough, since window and page differ in shape: 917 / 687 is
    // about 1.33 and 842 / 595 about 1.42, so on a page without margins the height is the limit.
    EXPECT_TRUE(content.width() > 0.9 * page.width() || content.height() > 0.9 * page.height());
    // QRect::right() is left + width - 1, so the empty columns on the right number page width - 1
    // - right; two pixels allow for rounding.
    EXPECT_NEAR(content.left(), page.width() - 1 - content.right(), 2);
    EXPECT_NEAR(content.top(), page.height() - 1 - content.bottom(), 2);
}

TEST_F(PrintTest, APdfThatCannotBeWrittenSaysSoAndOffersAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("page.pdf"));
    ui->wantPdf = true;
    // The first file's folder does not exist, so writing fails; the second is used when the offer
    // comes back.
    ui->files << dir.filePath(QStringLiteral("no such folder/page.pdf")) << good;
    print(QStringLiteral("太郎"));
    EXPECT_EQ(ui->offers,
              (QStringList{QString::fromStdString(commands::PrintCommand::noPrinterMessage()),
                           QString::fromStdString(commands::PrintCommand::pdfFailedMessage())}));
    EXPECT_EQ(ui->fileDialogs, 2);
    EXPECT_GT(QFileInfo(good).size(), 0);
}

TEST_F(PrintTest, TheSaveDialogSuggestsTheLearnersName) {
    ui->wantPdf = true;
    print(QStringLiteral("山田太郎"));
    print(QStringLiteral("../花子"));
    EXPECT_EQ(ui->suggestedFiles, (QStringList{QStringLiteral("多角形と角_山田太郎.pdf"),
                                               QStringLiteral("多角形と角_花子.pdf")}));
}

// ---- The name label, on screen and on the page

// As laid out: at (8, 8) on the canvas, whose drawable area starts at
// (10, 50) in the window; "ＭＳ Ｐゴシック" (its substitute) at 12 points;
// black text on an opaque white background, sized to the caption.
const QPoint kLabelInWindow(18, 58);

// Measures with the font the layout asks for as this system resolves it, so the expected size
// follows the substitute face instead of fixed numbers.
QRect expectedLabelBox(const QString& caption) {
    const QFontMetrics fm(layoutFont(kGothic, 12, false));
    return QRect(kLabelInWindow, QSize(fm.horizontalAdvance(caption), fm.height()));
}

// A thick green memo stroke across the top of the canvas, under the label
// and all round it, so that the label's background shows against it.
void greenUnderTheLabel(Controls& c) {
    paint::Bitmap& b = c.gamen->bitmap();
    const int width = b.drawWidth();
    // A stroke 31 pixels wide about y = 16 covers roughly y = 1 to 31. The label starts at y = 8,
    // which leaves green above and below it for the probes three pixels outside.
    b.setDrawWidth(31);
    b.line(-50, 16, 700, 16, paint::kGreen);
    b.setDrawWidth(width);
    c.gamen->surface()->showChanges();
}

enum class Shade { White, Green, Dark, Other };

// Sorts a colour, leaving room for blended edges. A mid grey (128, 128, 128) is Other, too dark
// for White and too light for Dark; a dark green (0, 128, 0) is Other as well, because its
// channels lie too far apart for Dark.
Shade shadeOf(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (g > 150 && r < 110 && b < 110) return Shade::Green;
    if (r > 215 && g > 215 && b > 215) return Shade::White;
    if (qGray(p) < 110 && std::abs(r - g) < 40 && std::abs(g - b) < 40) return Shade::Dark;
    return Shade::Other;
}

// A picture of the window: the colour at window pixel (x, y).
using WindowPicture = std::function<QRgb(int x, int y)>;

// Checks the label showing `caption` in `picture`: white with black text
// exactly over its box (one pixel in from the edges, where a scaled
// picture blends), the green stroke three pixels outside it all round.
void expectNameLabel(const WindowPicture& picture, const QString& caption, const char* where) {
    SCOPED_TRACE(where);
    const QRect box = expectedLabelBox(caption);
    int green = 0, other = 0, dark = 0, darkest = 255;
    // With no dark pixel these starting values stay, and the checks on the text's extent fail:
    // INT_MAX is right of the box, -1 is left of it, and -1 - INT_MAX is far below 12.
    int darkLeft = INT_MAX, darkRight = -1, darkTop = INT_MAX, darkBottom = -1;
    // QRect::bottom() is the last row inside the box, so stopping before it drops one row there,
    // as the + 1 does at the top; the columns work alike.
    for (int y = box.top() + 1; y < box.bottom(); ++y)
        for (int x = box.left() + 1; x < box.right(); ++x) {
            const QRgb p = picture(x, y);
            switch (shadeOf(p)) {
                case Shade::Green:
                    ++green;
                    break;
                case Shade::Other:
                    ++other;
                    break;
                case Shade::White:
                    break;
                case Shade::Dark:
                    ++dark;
                    darkLeft = std::min(darkLeft, x);
                    darkRight = std::max(darkRight, x);
                    darkTop = std::min(darkTop, y);
                    darkBottom = std::max(darkBottom, y);
                    break;
            }
            darkest = std::min(darkest, qGray(p));
        }
    QStringList notGreenAround;
    auto around = [&](int x, int y) {
        if (shadeOf(picture(x, y)) != Shade::Green)
            notGreenAround << QStringLiteral("(%1, %2)").arg(x).arg(y);
    };
    for (int x = box.left() - 3; x <= box.right() + 3; x += 2) {
        around(x, box.top() - 3);
        around(x, box.bottom() + 3);
    }
    for (int y = box.top() - 3; y <= box.bottom() + 3; y += 2) {
        around(box.left() - 3, y);
        around(box.right() + 3, y);
    }
    EXPECT_EQ(green, 0) << "the stroke shows through the label's box " << box.x() << "," << box.y()
                        << " " << box.width() << "x" << box.height();
    EXPECT_LT(other, box.width() * box.height() / 4) << "the box is not white and black";
    EXPECT_GT(dark, 40) << "no text in the label's box";
    EXPECT_LT(darkest, 60) << "the text is not black";
    EXPECT_LE(darkLeft, box.left() + 3) << "the text does not start at the label's left";
    EXPECT_GE(darkRight, box.right() - 4) << "the text ends short of the caption's width";
    // At 96 dpi 12 points make 16 pixels; the ink of the characters may be a little shorter, hence
    // 12.
    EXPECT_GE(darkBottom - darkTop, 12) << "the text is smaller than 12 points";
    EXPECT_EQ(notGreenAround, QStringList{}) << "the label reaches outside its box";
}

WindowPicture onScreen(DesktopWindow& f) {
    // The picture is taken now and kept by the returned function, so a later print that changes
    // the label does not alter it.
    const QImage shot = f.grab().toImage();
    return [shot](int x, int y) { return shot.pixel(x, y); };
}

// The page of a PDF file, rasterised, as a picture of the window: the
// window fills the content's box, at its own aspect ratio.
WindowPicture onPage(const QString& pdf, const QString& raster) {
    // An empty function reports failure; callers must check for it, as calling one throws
    // std::bad_function_call.
    if (run(QStringLiteral("pdftoppm"), {"-r", "150", "-singlefile", pdf, raster})
            .startsWith("FAILED"))
        return {};
    const QImage page(raster + ".ppm");
    QRect content;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250) content |= QRect(x, y, 1, 1);
    // 917 is the window's width in pixels, so scale is the number of page pixels to one window
    // pixel. This holds as long as the content box is the window's own outline, with its edges
    // darker than the paper.
    const double scale = content.width() / 917.0;
    return [page, content, scale](int x, int y) {
        // Adding 0.5 aims at the middle of the window pixel. At a scale of 1.8, x = 18 gives 18.5
        // * 1.8 = 33.3, so column 33 of the content.
        return page.pixel(int(content.left() + (x + 0.5) * scale),
                          int(content.top() + (y + 0.5) * scale));
    };
}

TEST_F(PrintTest, TheNameLabelIsLaidOutAsItsLayoutSays) {
    print(QStringLiteral("山田太郎"));
    Label* l = c().Label7;
    // The label sits on the canvas's surface, not directly on the window: (8, 8) there plus the
    // surface's offset (10, 50) gives (18, 58).
    EXPECT_EQ(l->parentWidget(), surface());
    EXPECT_EQ(l->pos(), QPoint(8, 8));
    EXPECT_EQ(l->mapTo(form.get(), QPoint(0, 0)), kLabelInWindow);
    EXPECT_EQ(l->size(), expectedLabelBox(l->text()).size());
    EXPECT_EQ(l->font().family(), QString::fromUtf8(kGothic));
    EXPECT_EQ(l->font().pointSizeF(), 12);
    EXPECT_FALSE(l->font().bold());
    const QFontInfo face(l->font());
    // The Japanese face that stands in for the layout's on this system.
    EXPECT_TRUE(
        (QStringList{"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}.contains(face.family())))
        << face.family().toStdString();
    EXPECT_EQ(face.pixelSize(), 16);
    EXPECT_TRUE(l->autoFillBackground());
    EXPECT_EQ(l->palette().color(l->backgroundRole()), QColor(Qt::white));
    EXPECT_EQ(l->palette().color(l->foregroundRole()), QColor(Qt::black));
}

// Each page shows the name typed for it, and nothing of an earlier name: the
// second, shorter name's label leaves the stroke visible where the first
// one's ended.
TEST_F(PrintTest, TheNameLabelShowsOnScreenAndOnEachPage) {
    greenUnderTheLabel(c());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ui->wantPdf = true;
    ui->files << dir.filePath("first.pdf") << dir.filePath("second.pdf");
    const QString first = QStringLiteral("名前：山田太郎山田太郎"),
                  second = QStringLiteral("名前：一");

    print(QStringLiteral("山田太郎山田太郎"));
    ASSERT_EQ(c().Label7->text(), first);
    expectNameLabel(onScreen(*form), first, "first print, on screen");
    const WindowPicture firstPage = onPage(dir.filePath("first.pdf"), dir.filePath("first"));
    ASSERT_TRUE(firstPage);
    expectNameLabel(firstPage, first, "first print, on its page");

    print(QStringLiteral("一"));
    ASSERT_EQ(c().Label7->text(), second);
    // The frame probed around this short label runs through where the longer one was, so remains
    // of the first name there would break the green.
    expectNameLabel(onScreen(*form), second, "second print, on screen");
    const WindowPicture secondPage = onPage(dir.filePath("second.pdf"), dir.filePath("second"));
    ASSERT_TRUE(secondPage);
    expectNameLabel(secondPage, second, "second print, on its page");
}

// ---- The real dialogs, answered by a timer so no test waits on them

// Calls `answer` with the first visible top-level widget of type T once it
// appears; if none appears, closes every dialog so the test goes on.
template <typename T>
void whenShown(std::function<void(T*)> answer, bool& seen) {
    // Call this before opening the dialog: the dialog blocks its caller, and the timer fires from
    // the event loop it runs. seen and whatever answer refers to have to outlive that call, since
    // they are reached by reference.
    seen = false;
    auto* timer = new QTimer(qApp);
    // Shared because the slot is a non-mutable lambda: it can't change a captured int but can
    // change what the pointer refers to.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=, &seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                // Stopped before answering, so a tick while the dialog closes can't answer twice.
                // deleteLater puts off the deletion, which would otherwise destroy the running
                // lambda with its captures.
                timer->deleteLater();
                timer->stop();
                seen = true;
                answer(d);
                return;
            }
        // 500 tries of 10 ms are about five seconds. Rejecting the open dialogs lets the blocked
        // call return with seen still false, which the tests assert on.
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        }
    });
    timer->start(10);
}

// What is typed into the prompt, how it is closed and the name that comes back. Cancel gives an
// empty name whatever was typed, and a single blank is returned as it is, not trimmed.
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
        const QString got =
            dialogs.askName(nullptr, QString::fromStdString(commands::PrintCommand::promptText()),
                            QStringLiteral("印刷"));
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
                // With save true this clicks the button whose role is AcceptRole, with save false
                // the one whose role is not, so one loop covers both answers.
                for (QAbstractButton* b : box->buttons())
                    if ((box->buttonRole(b) == QMessageBox::AcceptRole) == save) b->click();
            },
            seen);
        const bool got = dialogs.offerPdf(
            nullptr, QString::fromStdString(commands::PrintCommand::noPrinterMessage()));
        ASSERT_TRUE(seen);
        EXPECT_EQ(got, save);
        EXPECT_EQ(title, QStringLiteral("印刷"));
        EXPECT_EQ(text, QString::fromStdString(commands::PrintCommand::noPrinterMessage()));
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains(QStringLiteral("PDF ファイルに保存")));
        EXPECT_TRUE(buttons.contains(QStringLiteral("保存しない")));
    }
}

TEST(PrintDialogs, AMessageWithoutAChoiceHasOneButton) {
    DialogPrintUi dialogs;
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    whenShown<QMessageBox>(
        [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = int(box->buttons().size());
            box->buttons().first()->click();
        },
        seen);
    dialogs.inform(nullptr,
                   QString::fromStdString(commands::PrintCommand::printerStoppedMessage()));
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("印刷"));
    EXPECT_EQ(text, QString::fromStdString(commands::PrintCommand::printerStoppedMessage()));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, 1);
}

TEST(PrintDialogs, TheSaveDialogAsksForAPdfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    DialogPrintUi dialogs;
    bool seen = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters, offered;
    whenShown<QFileDialog>(
        [&](QFileDialog* d) {
            mode = d->acceptMode();
            filters = d->nameFilters();
            offered = d->selectedFiles();
            d->selectFile(file);
            static_cast<QDialog*>(d)->accept();  // QFileDialog's own override is protected
        },
        seen);
    const QString got = dialogs.choosePdfFile(nullptr, QStringLiteral("多角形と角_山田太郎.pdf"));
    ASSERT_TRUE(seen);
    ASSERT_EQ(offered.size(), 1);
    // selectedFiles gives absolute paths, and the folder depends on where the test runs, so the
    // file name alone is compared.
    EXPECT_EQ(QFileInfo(offered[0]).fileName(), QStringLiteral("多角形と角_山田太郎.pdf"));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(filters, QStringList{QStringLiteral("PDF ファイル (*.pdf)")});
    EXPECT_EQ(got, file);
    EXPECT_FALSE(QFileInfo::exists(file));  // choosing writes nothing yet
}

}  // namespace
}  // namespace commands_test
