// What the print service reports, as the desktop's print job decides it, on
// through the window to what the learner is told. Without any print service,
// so that every run checks it (the tests with a real one need root).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/PrintCommand.h"
#include "desktop/PrintJob.h"
#include "support/core_window.h"

namespace print_outcome_test {
namespace {

using commands::PrintCommand;
using printing::Outcome;
using window::PrintOutcome;
using Strings = std::vector<std::string>;

struct ServiceCase {
    const char* name;
    Outcome (*decide)();  // the job's decision on what the service reported
    Outcome outcome;
    PrintOutcome window;
    std::string offered;  // the reason given with the PDF offer; empty: none
    std::string told;     // a message without a choice; empty: none
};

void PrintTo(const ServiceCase& k, std::ostream* os) {
    *os << k.name;
}

const ServiceCase kCases[] = {
    // The job and its page were taken, with the printer in each state the
    // service gives (3 idle, 4 processing, 5 stopped) or none at all.
    {"idle", [] { return printing::outcomeOfTakenJob("3"); }, Outcome::Printed,
     PrintOutcome::Printed, "", ""},
    {"busy", [] { return printing::outcomeOfTakenJob("4"); }, Outcome::Printed,
     PrintOutcome::Printed, "", ""},
    {"stopped", [] { return printing::outcomeOfTakenJob("5"); }, Outcome::HeldWhileStopped,
     PrintOutcome::HeldWhileStopped, "", PrintCommand::printerStoppedMessage()},
    {"state_not_given", [] { return printing::outcomeOfTakenJob(nullptr); }, Outcome::Printed,
     PrintOutcome::Printed, "", ""},
    // No default printer, and as many printers as the service said.
    {"no_printer", [] { return printing::outcomeWithoutDefault(0); }, Outcome::NoPrinter,
     PrintOutcome::NoPrinter, PrintCommand::noPrinterMessage(), ""},
    {"printers_but_no_default", [] { return printing::outcomeWithoutDefault(2); },
     Outcome::NoDefault, PrintOutcome::NoDefault, PrintCommand::noDefaultPrinterMessage(), ""},
    {"printers_not_said", [] { return printing::outcomeWithoutDefault(-1); }, Outcome::Failed,
     PrintOutcome::Failed, PrintCommand::printerFailedMessage(), ""},
    // The job's other ends, decided where the service failed it.
    {"no_service", [] { return Outcome::NoService; }, Outcome::NoService, PrintOutcome::NoService,
     PrintCommand::noPrinterMessage(), ""},
    {"no_answer", [] { return Outcome::NoAnswer; }, Outcome::NoAnswer, PrintOutcome::NoAnswer,
     PrintCommand::noAnswerMessage(), ""},
    {"refused", [] { return Outcome::Failed; }, Outcome::Failed, PrintOutcome::Failed,
     PrintCommand::printerFailedMessage(), ""},
    {"given_up", [] { return Outcome::Cancelled; }, Outcome::Cancelled, PrintOutcome::Failed,
     PrintCommand::printerFailedMessage(), ""},
};

class ServiceReportTest : public test_support::CoreWindowTest,
                          public testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceReportTest, ReachesTheLearnerAsTheServiceSaidIt) {
    const ServiceCase& k = GetParam();
    const Outcome outcome = k.decide();
    EXPECT_EQ(int(outcome), int(k.outcome));
    const PrintOutcome told = printing::windowOutcome(outcome);
    EXPECT_EQ(int(told), int(k.window));

    // The window hears it as the desktop's platform hands it over.
    platform.names.push_back("太郎");
    platform.outcomes.push_back(told);
    click(c().Command6);
    ASSERT_EQ(platform.prints, 1);
    EXPECT_EQ(platform.offers, k.offered.empty() ? Strings{} : Strings{k.offered});
    EXPECT_EQ(platform.told, k.told.empty() ? Strings{} : Strings{k.told});
    EXPECT_FALSE(form().printCommand().isPrinting());
}

INSTANTIATE_TEST_SUITE_P(Reports, ServiceReportTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace print_outcome_test
