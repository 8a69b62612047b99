#pragma once

// The platform as the core's tests script it: every question is answered
// from a list at once (or held back until the test answers it), and every
// call is recorded.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "window/Platform.h"

namespace test_support {

class ScriptedPlatform : public window::Platform {
public:
    // Answers, taken in turn; none left: the empty name, no PDF, a
    // cancelled save dialog, a printed page.
    std::deque<std::string> names;
    std::deque<window::PrintOutcome> outcomes;
    std::deque<bool> wantPdf;
    std::deque<window::PdfOutcome> saves;
    // When set, printWindow keeps its callback in `pendingPrint` instead of
    // answering, so a test can act while the print is under way.
    bool holdPrints = false;
    std::function<void(window::PrintOutcome)> pendingPrint;
    // Likewise for the name prompt, the PDF offer and the save dialog: while
    // set, each keeps its callback in its `pending...` field, as a dialog
    // the learner has not answered yet.
    bool holdNames = false, holdOffers = false, holdSaves = false;
    std::function<void(const std::string&)> pendingName;
    std::function<void(bool)> pendingOffer;
    std::function<void(window::PdfOutcome)> pendingSave;

    // What the window asked and told.
    std::vector<std::string> prompts, titles, offers, told, suggestedFiles;
    int prints = 0, ends = 0;
    // Called at the moment the window is printed, to look at it then.
    std::function<void()> onPrint;

    void askName(const std::string& prompt, const std::string& title,
                 std::function<void(const std::string&)> answer) override {
        prompts.push_back(prompt);
        titles.push_back(title);
        if (holdNames) {
            pendingName = std::move(answer);
            return;
        }
        std::string name;
        if (!names.empty()) {
            name = names.front();
            names.pop_front();
        }
        answer(name);
    }
    void printWindow(std::function<void(window::PrintOutcome)> done) override {
        ++prints;
        if (onPrint) onPrint();
        if (holdPrints) {
            pendingPrint = std::move(done);
            return;
        }
        window::PrintOutcome o = window::PrintOutcome::Printed;
        if (!outcomes.empty()) {
            o = outcomes.front();
            outcomes.pop_front();
        }
        done(o);
    }
    void offerPdf(const std::string& message, std::function<void(bool)> answer) override {
        offers.push_back(message);
        if (holdOffers) {
            pendingOffer = std::move(answer);
            return;
        }
        bool yes = false;
        if (!wantPdf.empty()) {
            yes = wantPdf.front();
            wantPdf.pop_front();
        }
        answer(yes);
    }
    void savePdf(const std::string& fileName,
                 std::function<void(window::PdfOutcome)> done) override {
        suggestedFiles.push_back(fileName);
        if (holdSaves) {
            pendingSave = std::move(done);
            return;
        }
        window::PdfOutcome o = window::PdfOutcome::Cancelled;
        if (!saves.empty()) {
            o = saves.front();
            saves.pop_front();
        }
        done(o);
    }
    void tell(const std::string& message) override { told.push_back(message); }
    void endProgram() override { ++ends; }
};

}  // namespace test_support
