#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "desktop/PrintJob.h"
#include "window/Platform.h"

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

// What the window needs from outside, on the desktop: the standard dialogs
// (through PrintUi, which tests answer in their place), the default printer
// through the print service, and the end of the program. The window is drawn
// for the page at once; the printer is looked up and the page handed over on
// a thread of its own, so the window goes on working meanwhile, and the
// outcome comes back on the GUI thread when it is known.
class DesktopPlatform : public window::Platform {
public:
    // `window` is drawn for the page and parents the dialogs.
    explicit DesktopPlatform(QWidget& window);
    // Gives up a print under way without waiting for the print service.
    ~DesktopPlatform() override;

    void setUi(std::unique_ptr<PrintUi> ui) { ui_ = std::move(ui); }
    void setLimits(const printing::Limits& limits) { limits_ = limits; }
    // Runs before the window is drawn for a page: the shell shows what the
    // handlers changed first.
    std::function<void()> beforePrint;
    // Told when a dialog opens (true) and once it is answered (false).
    std::function<void(bool open)> onQuestion;
    // A page is on its way to the print service.
    bool isPrinting() const { return job_ != nullptr; }

    // The window as it stands, at `scale` times its size, for the page.
    QImage windowImage(int scale) const;

    void askName(const std::string& prompt, const std::string& title,
                 std::function<void(const std::string&)> answer) override;
    void printWindow(std::function<void(window::PrintOutcome)> done) override;
    void offerPdf(const std::string& message, std::function<void(bool)> answer) override;
    void savePdf(const std::string& fileName,
                 std::function<void(window::PdfOutcome)> done) override;
    void tell(const std::string& message) override;
    void endProgram() override;

private:
    struct Job;
    // Shows a modal dialog, telling onQuestion around it.
    template <typename F>
    auto asking(F&& dialog) {
        if (onQuestion) onQuestion(true);
        auto answer = dialog();
        if (onQuestion) onQuestion(false);
        return answer;
    }
    void finish(printing::Outcome outcome);
    void giveUpUnanswered(const std::shared_ptr<Job>& job);

    QWidget& w_;
    std::unique_ptr<PrintUi> ui_;
    printing::Limits limits_;
    std::shared_ptr<Job> job_;  // shared with the thread that hands the page over
    std::thread worker_;
    QImage page_;  // the page of the last print, for a PDF file
    std::function<void(window::PrintOutcome)> done_;
    QObject inbox_;  // where the outcome arrives, on the GUI thread
};
