#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <thread>

#include "commands/PrintJob.h"

class Form1;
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
    // Says something about the print that needs no answer.
    virtual void inform(QWidget* parent, const QString& message) = 0;
    // The file to write the page to, starting from `suggestedName` in the
    // learner's documents folder; the empty text when the learner cancels.
    virtual QString choosePdfFile(QWidget* parent, const QString& suggestedName) = 0;
};

// The standard modal dialogs: an input dialog, a message box and a save dialog.
class DialogPrintUi : public PrintUi {
public:
    QString askName(QWidget* parent, const QString& prompt, const QString& title) override;
    bool offerPdf(QWidget* parent, const QString& message) override;
    void inform(QWidget* parent, const QString& message) override;
    QString choosePdfFile(QWidget* parent, const QString& suggestedName) override;
};

// The 印刷 button: asks for the learner's name, shows it on the canvas and
// prints the whole window on one landscape page of the default printer.
// The window is drawn at once; the printer is looked up and the page handed
// over on a thread of its own, so the window goes on working meanwhile, and
// the outcome is told when it is known. Without a working printer it says
// so and offers a PDF file instead.
class PrintCommand {
public:
    explicit PrintCommand(Form1& form);
    // Gives up a print under way without waiting for the print service.
    ~PrintCommand();

    // While a print is under way, a further click is ignored.
    void Command6Click();
    bool isPrinting() const { return job_ != nullptr; }
    void setUi(std::unique_ptr<PrintUi> ui) { ui_ = std::move(ui); }
    void setLimits(const printing::Limits& limits) { limits_ = limits; }

    // The prompt as the program builds it: two carriage returns between the
    // two sentences.
    static QString promptText();
    static QString noPrinterMessage();
    static QString noDefaultPrinterMessage();
    static QString noAnswerMessage();
    static QString printerFailedMessage();
    static QString printerStoppedMessage();
    static QString pdfFailedMessage();
    // The PDF file's suggested name: the lesson's title and the learner's
    // name made safe for a file name, or the title alone.
    static QString pdfFileName(const QString& learnerName);

    // The window as it stands, at `scale` times its size, for the page.
    QImage windowImage(int scale) const;

private:
    struct Job;
    void finish(printing::Outcome outcome);
    void giveUpUnanswered(const std::shared_ptr<Job>& job);
    void offerPdfInstead(QString why);

    Form1& f_;
    std::unique_ptr<PrintUi> ui_;
    printing::Limits limits_;
    std::shared_ptr<Job> job_;  // shared with the thread that hands the page over
    std::thread worker_;
    QImage page_;  // the page of the print under way
    QString name_;
    QObject inbox_;  // where the outcome arrives, on the GUI thread
};
