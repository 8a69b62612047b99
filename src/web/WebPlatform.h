#pragma once

#include <functional>
#include <string>

#include "window/Platform.h"

namespace web {

// The seam to the page: each question goes to the page's script, which shows
// its own dialog and answers later through WebApp's exported functions. At
// most one question of each kind is open at a time, as the core asks them.
class WebPlatform : public window::Platform {
public:
    void askName(const std::string& prompt, const std::string& title,
                 std::function<void(const std::string&)> answer) override;
    void printWindow(std::function<void(window::PrintOutcome)> done) override;
    void offerPdf(const std::string& message, std::function<void(bool)> answer) override;
    void savePdf(const std::string& fileName,
                 std::function<void(window::PdfOutcome)> done) override;
    void tell(const std::string& message) override;
    void endProgram() override;

    // The page's answers; one that nobody waits for is dropped.
    void answerName(const std::string& name);
    void printed();
    void answerPdf(bool wanted);

private:
    std::function<void(const std::string&)> name_;
    std::function<void(window::PrintOutcome)> print_;
    std::function<void(bool)> offer_;
    std::function<void(window::PdfOutcome)> save_;
};

}  // namespace web
