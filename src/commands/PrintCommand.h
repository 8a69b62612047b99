#pragma once

#include <string>

#include "window/Platform.h"

namespace window {
class Form1;
}

namespace commands {

// The 印刷 button: asks for the learner's name, shows it on the canvas and
// prints the whole window on one landscape page. When the page does not
// print, it says why and offers a PDF file instead. The asking and the
// printing are the platform's and may answer later; meanwhile a further
// click is ignored.
class PrintCommand {
public:
    explicit PrintCommand(window::Form1& form) : f_(form) {}

    void Command6Click();
    bool isPrinting() const { return busy_; }

    // The prompt as the program builds it: two carriage returns between the
    // two sentences.
    static std::string promptText();
    static std::string title() { return "印刷"; }
    static std::string noPrinterMessage();
    static std::string noDefaultPrinterMessage();
    static std::string noAnswerMessage();
    static std::string printerFailedMessage();
    static std::string printerStoppedMessage();
    static std::string pdfFailedMessage();
    // The name label's caption: the prefix and the name as typed, without
    // the control characters that no screen shows alike.
    static std::string labelText(const std::string& learnerName);
    // The PDF file's suggested name: the lesson's title and the learner's
    // name made safe for a file name, or the title alone.
    static std::string pdfFileName(const std::string& learnerName);

private:
    void named(const std::string& name);
    void printed(window::PrintOutcome outcome);
    void offerPdfInstead(const std::string& why);

    window::Form1& f_;
    bool busy_ = false;
    std::string name_;
};

}  // namespace commands
