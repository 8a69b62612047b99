#include "desktop/DesktopPlatform.h"

#include <QApplication>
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

namespace {

// Twice the window's size keeps the captions crisp on paper; painting the
// widgets straight onto a 1200 dpi page takes seconds and a gigabyte.
constexpr int kPageScale = 2;
// How long closing the window waits for a print under way to give up.
constexpr std::chrono::milliseconds kGiveUpWait{1500};
const QString kTitle = QStringLiteral("印刷");

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
const QString kDocName = QStringLiteral("多角形と角");

}  // namespace

// What the GUI thread and the thread that hands the page over share.
struct DesktopPlatform::Job {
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

DesktopPlatform::DesktopPlatform(QWidget& window) : w_(window), ui_(new DialogPrintUi) {}

// The thread heeds the cancel within a fraction of a second; one stuck
// where it cannot (a name lookup of the print service's host) is left to
// end by itself, and its outcome goes nowhere.
DesktopPlatform::~DesktopPlatform() {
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

QImage DesktopPlatform::windowImage(int scale) const {
    QImage image(w_.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    w_.render(&image);
    return image;
}

void DesktopPlatform::askName(const std::string& prompt, const std::string& title,
                              std::function<void(const std::string&)> answer) {
    const std::string name =
        asking([&] { return ui_->askName(&w_, qs(prompt), qs(title)); }).toStdString();
    answer(name);
}

void DesktopPlatform::printWindow(std::function<void(window::PrintOutcome)> done) {
    if (beforePrint) beforePrint();
    page_ = windowImage(kPageScale);
    done_ = std::move(done);

    if (worker_.joinable()) worker_.join();  // the last print's thread, ended
    auto job = std::make_shared<Job>();
    job->inbox = &inbox_;
    job_ = job;
    w_.setCursor(Qt::BusyCursor);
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
void DesktopPlatform::giveUpUnanswered(const std::shared_ptr<Job>& job) {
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

void DesktopPlatform::finish(printing::Outcome outcome) {
    w_.unsetCursor();
    job_.reset();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(printing::windowOutcome(outcome));
}

void DesktopPlatform::offerPdf(const std::string& message, std::function<void(bool)> answer) {
    const bool wanted = asking([&] { return ui_->offerPdf(&w_, qs(message)); });
    answer(wanted);
}

// Qt's own PDF page of a printer-less QPrinter: A4, landscape, 10-point
// margins. A QPrinter itself is not used: it asks the print service for its
// default printer first, and that service may not answer.
void DesktopPlatform::savePdf(const std::string& fileName,
                              std::function<void(window::PdfOutcome)> done) {
    const QString file = asking([&] { return ui_->choosePdfFile(&w_, qs(fileName)); });
    if (file.isEmpty()) {
        done(window::PdfOutcome::Cancelled);
        return;
    }
    QPdfWriter pdf(file);
    pdf.setTitle(kDocName);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Point));
    done(printing::drawPage(pdf, page_) ? window::PdfOutcome::Saved : window::PdfOutcome::Failed);
}

void DesktopPlatform::tell(const std::string& message) {
    asking([&] {
        ui_->inform(&w_, qs(message));
        return 0;
    });
}

void DesktopPlatform::endProgram() {
    QApplication::quit();
}
