#include "commands/PrintCommand.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "app/Form1.h"

namespace {

// Twice the window's size keeps the captions crisp on paper; painting the
// widgets straight onto a 1200 dpi page takes seconds and a gigabyte.
constexpr int kPageScale = 2;
// How long closing the window waits for a print under way to give up.
constexpr std::chrono::milliseconds kGiveUpWait{1500};
// The longest learner's name kept in a file name, in characters.
constexpr int kFileNameChars = 40;

const QString kTitle = QStringLiteral("印刷");
const QString kDocName = QStringLiteral("多角形と角");

}  // namespace

// What the GUI thread and the thread that hands the page over share.
struct PrintCommand::Job {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> answered{false};
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    QObject* inbox = nullptr;  // null once the command is gone
};

QString DialogPrintUi::askName(QWidget* parent, const QString& prompt, const QString& title) {
    // The dialog shows line breaks where the prompt has carriage returns.
    QString shown = prompt;
    shown.replace(QChar('\r'), QChar('\n'));
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, shown, QLineEdit::Normal, QString(), &ok);
    return ok ? answer : QString();
}

bool DialogPrintUi::offerPdf(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Warning, kTitle, message, QMessageBox::NoButton, parent);
    QPushButton* save =
        box.addButton(QStringLiteral("PDF ファイルに保存"), QMessageBox::AcceptRole);
    box.setEscapeButton(box.addButton(QStringLiteral("保存しない"), QMessageBox::RejectRole));
    box.setDefaultButton(save);
    box.exec();
    return box.clickedButton() == save;
}

void DialogPrintUi::inform(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Information, kTitle, message, QMessageBox::Ok, parent);
    box.exec();
}

QString DialogPrintUi::choosePdfFile(QWidget* parent, const QString& suggestedName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();  // else the dialog opens in the working folder
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PDF ファイルとして保存"),
                                        QDir(folder).filePath(suggestedName),
                                        QStringLiteral("PDF ファイル (*.pdf)"));
}

PrintCommand::PrintCommand(Form1& form) : f_(form), ui_(new DialogPrintUi) {}

// The thread heeds the cancel within a fraction of a second; one stuck
// where it cannot (a name lookup of the print service's host) is left to
// end by itself, and its outcome goes nowhere.
PrintCommand::~PrintCommand() {
    bool ended = true;
    if (job_) {
        std::unique_lock lock(job_->m);
        job_->inbox = nullptr;
        job_->cancelled = true;
        ended = job_->ended.wait_for(lock, kGiveUpWait, [this] { return job_->done; });
    }
    if (!worker_.joinable()) return;
    if (ended)
        worker_.join();
    else
        worker_.detach();
}

QString PrintCommand::promptText() {
    return QStringLiteral("名前を入力してください。") + QChar('\r') + QChar('\r') +
           QStringLiteral("名前を入力しないと印刷できません。");
}

QString PrintCommand::noPrinterMessage() {
    return QStringLiteral(
        "プリンターが見つからないため、印刷できませんでした。\n\n"
        "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::noDefaultPrinterMessage() {
    return QStringLiteral(
        "通常使うプリンターが設定されていないため、印刷できませんでした。\n\n"
        "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::noAnswerMessage() {
    return QStringLiteral(
        "プリンターが応答しないため、印刷できませんでした。\n\n"
        "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::printerFailedMessage() {
    return QStringLiteral(
        "プリンターに送ることができず、印刷できませんでした。\n\n"
        "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::printerStoppedMessage() {
    return QStringLiteral(
        "プリンターが停止しているため、まだ印刷されていません。\n\n"
        "プリンターが再開されると、このページが印刷されます。");
}

QString PrintCommand::pdfFailedMessage() {
    return QStringLiteral(
        "PDF ファイルを保存できませんでした。\n\n"
        "別の場所を選んで保存できます。");
}

// Blanks, controls and the characters a file system or a USB stick's FAT
// refuses become one blank; leading dots (a hidden file, a way up the
// folders) and blanks at the ends go; the rest, Japanese letters among it,
// stays as typed, up to a length that leaves room in any file system.
QString PrintCommand::pdfFileName(const QString& learnerName) {
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    bool blank = false;
    int kept = 0;
    for (const char32_t u : learnerName.toUcs4()) {
        const QChar::Category kind = QChar::category(u);
        // Direction marks and joiners: invisible, and a trap in a file name.
        if (kind == QChar::Other_Format || kind == QChar::Other_Surrogate) continue;
        if (QChar::isSpace(u) || kind == QChar::Other_Control ||
            (u < 0x80 && kRefused.contains(QChar(u)))) {
            blank = !safe.isEmpty();
            continue;
        }
        if (u == '.' && safe.isEmpty()) continue;
        if (kept == kFileNameChars) break;
        if (blank) safe += QLatin1Char(' ');
        blank = false;
        safe += QString::fromUcs4(&u, 1);
        ++kept;
    }
    while (safe.endsWith(QLatin1Char('.'))) safe.chop(1);  // some systems drop a final dot
    safe = safe.trimmed();
    return kDocName + (safe.isEmpty() ? QString() : QLatin1Char('_') + safe) +
           QStringLiteral(".pdf");
}

QImage PrintCommand::windowImage(int scale) const {
    QImage image(f_.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    f_.render(&image);
    return image;
}

// The name and the background picture are set, and the window drawn for
// the page, before the printer is looked for, as for every print: the
// learner sees the same window whether the page goes to paper, to a PDF
// file or nowhere.
void PrintCommand::Command6Click() {
    if (isPrinting()) return;
    const QString name = ui_->askName(&f_, promptText(), kTitle);
    if (name.isEmpty()) return;
    Controls& c = f_.controls();
    c.Label7->setCaption(QStringLiteral("名前：") + name);
    c.gamen->bitmap().setBackgroundFromCurrent();
    name_ = name;
    page_ = windowImage(kPageScale);

    if (worker_.joinable()) worker_.join();  // the last print's thread, ended
    auto job = std::make_shared<Job>();
    job->inbox = &inbox_;
    job_ = job;
    f_.setCursor(Qt::BusyCursor);
    worker_ = std::thread([this, job, page = page_, limits = limits_, title = kDocName] {
        const printing::Outcome outcome =
            printing::printOnDefaultPrinter(page, title, job->cancelled, job->answered, limits);
        std::lock_guard lock(job->m);
        job->done = true;
        // Queued to the GUI thread; `this` lives as long as the inbox does.
        if (job->inbox)
            QMetaObject::invokeMethod(
                job->inbox,
                [this, job, outcome] {
                    if (job_ == job) finish(outcome);
                },
                Qt::QueuedConnection);
        job->ended.notify_all();
    });
    QTimer::singleShot(limits_.firstAnswer, &inbox_, [this, job] { giveUpUnanswered(job); });
}

// The service has not said a word by the deadline: the learner hears so
// now, and the thread, told to stop, is left to end on its own.
void PrintCommand::giveUpUnanswered(const std::shared_ptr<Job>& job) {
    if (job_ != job) return;
    {
        std::lock_guard lock(job->m);
        if (job->done || job->answered) return;
        job->inbox = nullptr;
        job->cancelled = true;
    }
    worker_.detach();
    finish(printing::Outcome::NoAnswer);
}

void PrintCommand::finish(printing::Outcome outcome) {
    f_.unsetCursor();
    using printing::Outcome;
    switch (outcome) {
        case Outcome::Printed:
            break;
        case Outcome::HeldWhileStopped:
            ui_->inform(&f_, printerStoppedMessage());
            break;
        case Outcome::NoService:
        case Outcome::NoPrinter:
            offerPdfInstead(noPrinterMessage());
            break;
        case Outcome::NoDefault:
            offerPdfInstead(noDefaultPrinterMessage());
            break;
        case Outcome::NoAnswer:
            offerPdfInstead(noAnswerMessage());
            break;
        case Outcome::Failed:
        case Outcome::Cancelled:
            offerPdfInstead(printerFailedMessage());
            break;
    }
    job_.reset();
    page_ = QImage();
}

// Qt's own PDF page of a printer-less QPrinter: A4, landscape, 10-point
// margins. A QPrinter itself is not used: it asks the print service for its
// default printer first, and that service may not answer.
void PrintCommand::offerPdfInstead(QString why) {
    while (ui_->offerPdf(&f_, why)) {
        const QString file = ui_->choosePdfFile(&f_, pdfFileName(name_));
        if (file.isEmpty()) return;
        QPdfWriter pdf(file);
        pdf.setTitle(kDocName);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Point));
        if (printing::drawPage(pdf, page_)) return;
        why = pdfFailedMessage();
    }
}
