#include "commands/PrintCommand.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <cups/cups.h>

#include "app/Form1.h"

namespace {

// Twice the window's size keeps the captions crisp on paper; painting the
// widgets straight onto a 1200 dpi page takes seconds and a gigabyte.
constexpr int kPageScale = 2;

const QString kTitle = QStringLiteral("印刷");

// One landscape page with `image` scaled to fit and centred; false when the
// device could not take it.
bool printPage(QPrinter& printer, const QImage& image) {
    printer.setDocName(QStringLiteral("多角形と角"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(&printer)) return false;
    const QRect page = p.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.x() + (page.width() - size.width()) / 2,
                      page.y() + (page.height() - size.height()) / 2, size.width(), size.height()),
                image);
    return p.end() && printer.printerState() != QPrinter::Error;
}

// Qt hands the page to the print service at the end of the page and drops
// the answer, so a queue that rejects jobs, or a service that went away
// after the printer was found, would pass for printed. The answer is the
// service's last status on this thread.
bool printServiceTookTheJob() { return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE; }

}  // namespace

QString DialogPrintUi::askName(QWidget* parent, const QString& prompt, const QString& title) {
    // The dialog shows line breaks where the prompt has carriage returns.
    QString shown = prompt;
    shown.replace(QChar('\r'), QChar('\n'));
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, shown, QLineEdit::Normal, QString(), &ok);
    return ok ? answer : QString();
}

bool DialogPrintUi::offerPdf(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Warning, kTitle, message, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("PDF ファイルに保存"), QMessageBox::AcceptRole);
    box.setEscapeButton(box.addButton(QStringLiteral("保存しない"), QMessageBox::RejectRole));
    box.setDefaultButton(save);
    box.exec();
    return box.clickedButton() == save;
}

QString DialogPrintUi::choosePdfFile(QWidget* parent) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists()) folder = QDir::homePath();  // else the dialog opens in the working folder
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PDF ファイルとして保存"),
                                        QDir(folder).filePath(QStringLiteral("多角形と角.pdf")),
                                        QStringLiteral("PDF ファイル (*.pdf)"));
}

PrintCommand::PrintCommand(Form1& form) : f_(form), ui_(new DialogPrintUi) {}
PrintCommand::~PrintCommand() = default;

QString PrintCommand::promptText() {
    return QStringLiteral("名前を入力してください。") + QChar('\r') + QChar('\r') +
           QStringLiteral("名前を入力しないと印刷できません。");
}

QString PrintCommand::noPrinterMessage() {
    return QStringLiteral("プリンターが見つからないため、印刷できませんでした。\n\n"
                          "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::printerFailedMessage() {
    return QStringLiteral("プリンターに送ることができず、印刷できませんでした。\n\n"
                          "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::printerStoppedMessage() {
    return QStringLiteral("プリンターが停止しているため、印刷できませんでした。\n\n"
                          "かわりに PDF ファイルとして保存できます。");
}

QString PrintCommand::pdfFailedMessage() {
    return QStringLiteral("PDF ファイルを保存できませんでした。\n\n"
                          "別の場所を選んで保存できます。");
}

QImage PrintCommand::windowImage(int scale) const {
    QImage image(f_.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    f_.render(&image);
    return image;
}

// The name and the background picture are set before the printer is looked
// for, as for every print: the learner sees the same window whether the page
// went to paper, to a PDF file or nowhere.
void PrintCommand::Command6Click() {
    const QString name = ui_->askName(&f_, promptText(), kTitle);
    if (name.isEmpty()) return;
    Controls& c = f_.controls();
    c.Label7->setCaption(QStringLiteral("名前：") + name);
    c.gamen->bitmap().setBackgroundFromCurrent();

    const QImage page = windowImage(kPageScale);
    // A QPrinter without a printer silently becomes a PDF printer without a
    // file, so a missing default is caught here.
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        offerPdfInstead(page, noPrinterMessage());
        return;
    }
    // A stopped queue takes the job and keeps it until someone starts the
    // queue again, so the learner would wait for a page that does not come.
    if (target.state() == QPrinter::Error) {
        offerPdfInstead(page, printerStoppedMessage());
        return;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    if (!printPage(printer, page) || !printServiceTookTheJob()) offerPdfInstead(page, printerFailedMessage());
}

void PrintCommand::offerPdfInstead(const QImage& page, QString why) {
    while (ui_->offerPdf(&f_, why)) {
        const QString file = ui_->choosePdfFile(&f_);
        if (file.isEmpty()) return;
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setOutputFileName(file);
        if (printPage(pdf, page)) return;
        why = pdfFailedMessage();
    }
}
