#pragma once

#include <QString>

#include <memory>

class Form1;
class QImage;
class QWidget;

// Everything the 印刷 button asks or tells the learner. The Qt dialogs are
// the real implementation; tests answer in their place, so no test waits on
// a modal dialog.
class PrintUi {
public:
    virtual ~PrintUi() = default;
    // The name as typed; the empty text when the learner cancels.
    virtual QString askName(QWidget* parent, const QString& prompt, const QString& title) = 0;
    // Says why nothing was printed; true when the learner wants the page
    // saved as a PDF file instead.
    virtual bool offerPdf(QWidget* parent, const QString& message) = 0;
    // The file to write the page to; the empty text when the learner cancels.
    virtual QString choosePdfFile(QWidget* parent) = 0;
};

// The standard modal dialogs: an input dialog, a message box and a save dialog.
class DialogPrintUi : public PrintUi {
public:
    QString askName(QWidget* parent, const QString& prompt, const QString& title) override;
    bool offerPdf(QWidget* parent, const QString& message) override;
    QString choosePdfFile(QWidget* parent) override;
};

// The 印刷 button: asks for the learner's name, shows it on the canvas and
// prints the whole window on one landscape page of the default printer.
// Without a working printer it says so and offers a PDF file instead.
class PrintCommand {
public:
    explicit PrintCommand(Form1& form);
    ~PrintCommand();

    void Command6Click();
    void setUi(std::unique_ptr<PrintUi> ui) { ui_ = std::move(ui); }

    // The prompt as the program builds it: two carriage returns between the
    // two sentences.
    static QString promptText();
    static QString noPrinterMessage();
    static QString printerFailedMessage();
    static QString printerStoppedMessage();
    static QString pdfFailedMessage();

    // The window as it stands, at `scale` times its size, for the page.
    QImage windowImage(int scale) const;

private:
    void offerPdfInstead(const QImage& page, QString why);

    Form1& f_;
    std::unique_ptr<PrintUi> ui_;
};
