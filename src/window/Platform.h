#pragma once

#include <functional>
#include <string>

namespace window {

// What became of a page handed to the printer.
enum class PrintOutcome {
    Printed,           // the print service took the job
    HeldWhileStopped,  // taken, but the printer is stopped: it prints once resumed
    NoService,         // there is no print service to talk to
    NoAnswer,          // the print service did not answer
    NoPrinter,         // the print service has no printer
    NoDefault,         // it has printers, but none is the default
    Failed,            // the printer refused the job, or the service went away
};

enum class PdfOutcome { Saved, Cancelled, Failed };

// Everything the window needs from outside: each shell implements it (the
// desktop with its dialogs and printer, a browser with its own), tests with
// a scripted answerer. Every answer may come later than the call returns
// (a browser's dialog does not block), comes exactly once, and never after
// the window is gone.
class Platform {
public:
    virtual ~Platform() = default;
    // A modal prompt with an empty field; the answer is the text as typed,
    // or the empty text when the learner cancels. `prompt` may hold
    // carriage returns, shown as line breaks.
    virtual void askName(const std::string& prompt, const std::string& title,
                         std::function<void(const std::string&)> answer) = 0;
    // Prints the window as it stands now, every visible control as drawn,
    // on one landscape page.
    virtual void printWindow(std::function<void(PrintOutcome)> done) = 0;
    // Tells the learner why the page did not print; true when they want it
    // saved as a PDF file instead.
    virtual void offerPdf(const std::string& message, std::function<void(bool)> answer) = 0;
    // Saves the page of the last print as a PDF file the learner chooses,
    // suggesting `fileName`.
    virtual void savePdf(const std::string& fileName, std::function<void(PdfOutcome)> done) = 0;
    // Tells the learner something that needs no answer.
    virtual void tell(const std::string& message) = 0;
    // Ends the program at once.
    virtual void endProgram() = 0;
};

// A platform that is asked nothing: for a window that only drags, draws and
// stretches, where no prompt, printer or exit comes into play (the page's
// build-time writer, which writes the window as it starts, and tests).
class QuietPlatform : public Platform {
public:
    void askName(const std::string&, const std::string&,
                 std::function<void(const std::string&)>) override {}
    void printWindow(std::function<void(PrintOutcome)>) override {}
    void offerPdf(const std::string&, std::function<void(bool)>) override {}
    void savePdf(const std::string&, std::function<void(PdfOutcome)>) override {}
    void tell(const std::string&) override {}
    void endProgram() override {}
};

}  // namespace window
