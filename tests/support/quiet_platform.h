#pragma once

// A platform that is asked nothing: for runs that only drag, draw and
// stretch, where no prompt, printer or exit comes into play.

#include "window/Platform.h"

namespace test_support {

class QuietPlatform : public window::Platform {
    void askName(const std::string&, const std::string&,
                 std::function<void(const std::string&)>) override {}
    void printWindow(std::function<void(window::PrintOutcome)>) override {}
    void offerPdf(const std::string&, std::function<void(bool)>) override {}
    void savePdf(const std::string&, std::function<void(window::PdfOutcome)>) override {}
    void tell(const std::string&) override {}
    void endProgram() override {}
};

}  // namespace test_support
