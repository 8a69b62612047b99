#include <algorithm>
#include <functional>

#include "commands/PrintCommand.h"
#include "commands_fixture.h"

namespace commands_test {
namespace {

using commands::PrintCommand;
using window::PdfOutcome;
using window::PrintOutcome;

using PrintTest = CommandsTest;
using Strings = std::vector<std::string>;

const paint::Pixel kGreenPixel = paint::paletteColor(paint::kGreen);
const paint::Pixel kWhitePixel = paint::paletteColor(paint::kWhite);

TEST_F(PrintTest, ThePromptHasTwoSentencesSplitByTwoCarriageReturns) {
    const std::string prompt = PrintCommand::promptText();
    EXPECT_EQ(prompt, "名前を入力してください。\r\r名前を入力しないと印刷できません。");
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\r'), 2);
    EXPECT_EQ(prompt.find('\n'), std::string::npos);
    EXPECT_EQ(PrintCommand::title(), "印刷");

    // The same question every time, after a print too.
    print("");
    print("太郎");
    print("");
    EXPECT_EQ(platform.prompts, Strings(3, prompt));
    EXPECT_EQ(platform.titles, Strings(3, "印刷"));
}

// An empty answer, which is also what a cancelled prompt answers, changes
// nothing at all and prints nothing.
TEST_F(PrintTest, AnEmptyAnswerChangesNothingAndPrintsNothing) {
    click(c().Check2);
    click(c().Command4);
    const Strings before = windowSnapshot(form());
    overlays().takeTextChanges();
    print("");
    EXPECT_EQ(platform.prompts.size(), 1u);
    EXPECT_EQ(changedLines(before, windowSnapshot(form())), Strings{});
    EXPECT_EQ(nameLabel().caption, "");
    EXPECT_FALSE(nameLabel().visible);
    EXPECT_TRUE(overlays().takeTextChanges().empty());
    EXPECT_FALSE(bitmap().hasBackground());
    EXPECT_EQ(platform.prints, 0);
    EXPECT_EQ(platform.offers, Strings{});
    EXPECT_EQ(platform.told, Strings{});
    EXPECT_FALSE(form().printCommand().isPrinting());

    // After a print, a refused one keeps the name and the old background.
    greenStroke(580);
    print("一郎");
    ASSERT_EQ(platform.prints, 1);
    greenStroke(600);
    print("");
    EXPECT_EQ(nameLabel().caption, "名前：一郎");
    EXPECT_TRUE(nameLabel().visible);
    EXPECT_EQ(platform.prints, 1);
    rightClick(400, 300);
    EXPECT_EQ(px(250, 580), kGreenPixel);
    EXPECT_EQ(px(250, 600), kWhitePixel);  // the later stroke was not copied
}

struct Answer {
    const char* name;
    const char* typed;
};

void PrintTo(const Answer& k, std::ostream* os) {
    *os << k.name;
}

class PrintNameTest : public PrintTest, public testing::WithParamInterface<Answer> {};

// Every non-empty answer prints, exactly as typed, blanks too.
TEST_P(PrintNameTest, AnyNonEmptyAnswerPrintsAsTyped) {
    const std::string name = GetParam().typed;
    ASSERT_EQ(nameLabel().caption, "");
    ASSERT_FALSE(nameLabel().visible);
    overlays().takeTextChanges();
    print(name);
    EXPECT_EQ(platform.prints, 1);
    EXPECT_EQ(nameLabel().caption, "名前：" + name);
    EXPECT_TRUE(nameLabel().visible);
    EXPECT_TRUE(bitmap().hasBackground());
    EXPECT_EQ(platform.offers, Strings{});
    EXPECT_EQ(platform.told, Strings{});
    EXPECT_FALSE(form().printCommand().isPrinting());
    // The shell learns that the label changed.
    const auto& texts = overlays().takeTextChanges();
    EXPECT_NE(std::find(texts.begin(), texts.end(), canvas().Label7), texts.end());
}

INSTANTIATE_TEST_SUITE_P(Answers, PrintNameTest,
                         testing::Values(Answer{"Japanese", "太郎"}, Answer{"OneBlank", " "},
                                         Answer{"OneIdeographicBlank", "\u3000"},
                                         Answer{"BlanksRound", "  山田 花子 "},
                                         Answer{"Bold", "<b>x</b>"},
                                         Answer{"Image", "<img src=\"a.png\">"}),
                         [](const auto& info) { return std::string(info.param.name); });

// As laid out: at (8, 8) on the canvas, "ＭＳ Ｐゴシック" at 12 points,
// regular, black on an opaque white background.
TEST_F(PrintTest, TheNameLabelIsLaidOutAtTheCanvasCorner) {
    print("山田太郎");
    const window::TextOverlay& l = nameLabel();
    EXPECT_EQ(l.left, 8);
    EXPECT_EQ(l.top, 8);
    ASSERT_NE(l.font.family, nullptr);
    EXPECT_EQ(std::string(l.font.family), window::kGothic);
    EXPECT_EQ(l.font.points, 12);
    EXPECT_FALSE(l.font.bold);
    EXPECT_EQ(l.textRgb, 0x000000);
    EXPECT_EQ(l.backRgb, 0xFFFFFF);
}

TEST_F(PrintTest, TwoPrintsShowTheSecondName) {
    Strings atPrint;
    platform.onPrint = [&] { atPrint.push_back(nameLabel().caption); };
    print("一郎");
    print("二郎");
    EXPECT_EQ(nameLabel().caption, "名前：二郎");
    EXPECT_EQ(atPrint, (Strings{"名前：一郎", "名前：二郎"}));
    EXPECT_EQ(platform.prompts.size(), 2u);
    EXPECT_EQ(platform.prints, 2);
}

// The platform prints the window as it stands when asked: by then the name
// shows and the background picture holds the canvas of that moment.
TEST_F(PrintTest, TheNameAndTheBackgroundAreSetBeforeThePrinterIsAsked) {
    greenStroke(580);
    const paint::Bitmap canvasAtClick = bitmap();
    bool called = false;
    platform.onPrint = [&] {
        called = true;
        EXPECT_EQ(nameLabel().caption, "名前：太郎");
        EXPECT_TRUE(nameLabel().visible);
        const auto& texts = overlays().takeTextChanges();
        EXPECT_NE(std::find(texts.begin(), texts.end(), canvas().Label7), texts.end());
        EXPECT_TRUE(bitmap().hasBackground());
        EXPECT_EQ(differingPixels(bitmap(), canvasAtClick), 0);
    };
    print("太郎");
    ASSERT_TRUE(called);
    // The picture is that canvas: a plain clear gives it back.
    greenStroke(600);
    form().clearCanvas();
    EXPECT_EQ(differingPixels(bitmap(), canvasAtClick), 0);
}

// The print copies the bitmap as the background picture: every later
// clearing brings back what was there at print time, behind new drawing.
class BackgroundTest : public PrintTest, public testing::WithParamInterface<bool> {};

TEST_P(BackgroundTest, TheCanvasAtPrintTimeComesBackBehindLaterDrawing) {
    const bool printed = GetParam();
    greenStroke(580);
    const paint::Pixel oldSectorAtA = px(594, 158);
    ASSERT_NE(oldSectorAtA, kWhitePixel);
    if (printed) print("太郎");
    drag(600, 150, 300, 100);  // the figure moves: clear and repaint
    rightClick(400, 300);

    EXPECT_EQ(px(250, 580), printed ? kGreenPixel : kWhitePixel);
    EXPECT_EQ(px(594, 158), printed ? oldSectorAtA : kWhitePixel);
    // The sectors of the new figure lie over it.
    const paint::Bitmap fresh = figureOnly({300, 100}, {550, 350});
    int sectorPixels = 0, kept = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            if (fresh.pixel(x, y) != kWhitePixel) {
                ++sectorPixels;
                kept += px(x, y) == fresh.pixel(x, y);
            }
    EXPECT_GT(sectorPixels, 0);
    EXPECT_EQ(kept, sectorPixels);
}

INSTANTIATE_TEST_SUITE_P(PrintedOrNot, BackgroundTest, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Printed" : "NotPrinted");
});

// Every kind of clearing after a print clears to the print-time picture.
class ClearingAfterAPrintTest : public PrintTest,
                                public testing::WithParamInterface<const char*> {};

TEST_P(ClearingAfterAPrintTest, ClearsToThePrintTimePicture) {
    const std::string how = GetParam();
    greenStroke(580);
    print("太郎");
    greenStroke(600);  // after the print: not in the picture
    if (how == "Example") {
        click(c().Check2);
        ASSERT_TRUE(control(c().Option3[1]).visible);
        click(c().Option3[1]);
        ASSERT_TRUE(control(c().Option3[1]).checked);
        ASSERT_EQ(s().A.x, 564);
    } else if (how == "Reset") {
        click(c().Command1);
    } else if (how == "RightButton") {
        rightClick(400, 300);
    } else {
        drag(600, 150, 300, 100);
        ASSERT_EQ(s().A.x, 300);
    }
    EXPECT_EQ(px(250, 580), kGreenPixel);
    EXPECT_EQ(px(250, 600), kWhitePixel);
}

INSTANTIATE_TEST_SUITE_P(Clearings, ClearingAfterAPrintTest,
                         testing::Values("Example", "Reset", "RightButton", "Drag"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(PrintTest, ALaterPrintCopiesTheCanvasWithTheOldPictureInIt) {
    greenStroke(580);
    print("一郎");
    rightClick(400, 300);
    greenStroke(600);
    print("二郎");
    greenStroke(620);
    rightClick(400, 300);
    EXPECT_EQ(px(250, 580), kGreenPixel);
    EXPECT_EQ(px(250, 600), kGreenPixel);
    EXPECT_EQ(px(250, 620), kWhitePixel);
}

// ---- What the learner is told about the page

struct OutcomeCase {
    const char* name;
    PrintOutcome outcome;
    std::string offered;  // the reason given with the PDF offer; empty: none
    std::string told;     // a message without a choice; empty: none
};

// Failures name the case, not its bytes.
void PrintTo(const OutcomeCase& k, std::ostream* os) {
    *os << k.name;
}

class PrintOutcomeTest : public PrintTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(PrintOutcomeTest, TheLearnerIsToldWhatBecameOfThePage) {
    const OutcomeCase& k = GetParam();
    platform.outcomes.push_back(k.outcome);
    print("太郎");  // any PDF offered is declined
    ASSERT_EQ(platform.prints, 1);
    EXPECT_EQ(platform.offers, k.offered.empty() ? Strings{} : Strings{k.offered});
    EXPECT_EQ(platform.told, k.told.empty() ? Strings{} : Strings{k.told});
    EXPECT_EQ(platform.suggestedFiles, Strings{});
    // The window is the same whatever became of the page.
    EXPECT_EQ(nameLabel().caption, "名前：太郎");
    EXPECT_TRUE(bitmap().hasBackground());
    // And the next print goes on as the first.
    EXPECT_FALSE(form().printCommand().isPrinting());
    print("花子");
    EXPECT_EQ(platform.prompts.size(), 2u);
    EXPECT_EQ(platform.prints, 2);
    EXPECT_EQ(nameLabel().caption, "名前：花子");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PrintOutcomeTest,
    testing::Values(
        OutcomeCase{"Printed", PrintOutcome::Printed, "", ""},
        OutcomeCase{"HeldWhileStopped", PrintOutcome::HeldWhileStopped, "",
                    PrintCommand::printerStoppedMessage()},
        OutcomeCase{"NoService", PrintOutcome::NoService, PrintCommand::noPrinterMessage(), ""},
        OutcomeCase{"NoPrinter", PrintOutcome::NoPrinter, PrintCommand::noPrinterMessage(), ""},
        OutcomeCase{"NoDefault", PrintOutcome::NoDefault, PrintCommand::noDefaultPrinterMessage(),
                    ""},
        OutcomeCase{"NoAnswer", PrintOutcome::NoAnswer, PrintCommand::noAnswerMessage(), ""},
        OutcomeCase{"Failed", PrintOutcome::Failed, PrintCommand::printerFailedMessage(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each reason is its own Japanese text; the ones that offer a PDF say so.
TEST(PrintMessages, AreDistinctAndOfferAPdfWhereOneIsOffered) {
    const Strings offering = {
        PrintCommand::noPrinterMessage(), PrintCommand::noDefaultPrinterMessage(),
        PrintCommand::noAnswerMessage(), PrintCommand::printerFailedMessage()};
    Strings all = offering;
    all.push_back(PrintCommand::printerStoppedMessage());
    all.push_back(PrintCommand::pdfFailedMessage());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(all[i].empty()) << i;
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
    }
    for (const std::string& m : offering) EXPECT_NE(m.find("PDF"), std::string::npos) << m;
}

// The PDF offered instead: declined, cancelled, saved, or failed and then
// offered again until the learner saves it or gives up.
struct PdfCase {
    const char* name;
    PrintOutcome outcome;
    std::vector<bool> wantPdf;
    std::vector<PdfOutcome> saves;
    Strings offers;
    int saveDialogs;
};

void PrintTo(const PdfCase& k, std::ostream* os) {
    *os << k.name;
}

class PdfOfferTest : public PrintTest, public testing::WithParamInterface<PdfCase> {};

TEST_P(PdfOfferTest, IsOfferedAgainOnlyAfterAFailedSave) {
    const PdfCase& k = GetParam();
    platform.outcomes.push_back(k.outcome);
    platform.wantPdf.assign(k.wantPdf.begin(), k.wantPdf.end());
    platform.saves.assign(k.saves.begin(), k.saves.end());
    print("山田太郎");
    EXPECT_EQ(platform.offers, k.offers);
    EXPECT_EQ(platform.suggestedFiles,
              Strings(std::size_t(k.saveDialogs), "多角形と角_山田太郎.pdf"));
    EXPECT_TRUE(platform.wantPdf.empty()) << "an offer was not made";
    EXPECT_TRUE(platform.saves.empty()) << "a save dialog was not shown";
    EXPECT_EQ(platform.told, Strings{});
    EXPECT_EQ(platform.prints, 1);
    EXPECT_FALSE(form().printCommand().isPrinting());
    print("花子");
    EXPECT_EQ(platform.prompts.size(), 2u);
    EXPECT_EQ(platform.prints, 2);
}

const std::string kNoPrinter = PrintCommand::noPrinterMessage();
const std::string kPdfFailed = PrintCommand::pdfFailedMessage();

INSTANTIATE_TEST_SUITE_P(
    Answers, PdfOfferTest,
    testing::Values(
        PdfCase{"Declined", PrintOutcome::NoPrinter, {false}, {}, {kNoPrinter}, 0},
        PdfCase{"SaveDialogCancelled",
                PrintOutcome::NoPrinter,
                {true},
                {PdfOutcome::Cancelled},
                {kNoPrinter},
                1},
        PdfCase{"Saved", PrintOutcome::NoPrinter, {true}, {PdfOutcome::Saved}, {kNoPrinter}, 1},
        PdfCase{"FailedThenSaved",
                PrintOutcome::NoPrinter,
                {true, true},
                {PdfOutcome::Failed, PdfOutcome::Saved},
                {kNoPrinter, kPdfFailed},
                2},
        PdfCase{"FailedThenDeclined",
                PrintOutcome::NoPrinter,
                {true, false},
                {PdfOutcome::Failed},
                {kNoPrinter, kPdfFailed},
                1},
        PdfCase{"FailedTwiceThenCancelled",
                PrintOutcome::Failed,
                {true, true, true},
                {PdfOutcome::Failed, PdfOutcome::Failed, PdfOutcome::Cancelled},
                {PrintCommand::printerFailedMessage(), kPdfFailed, kPdfFailed},
                3},
        PdfCase{"NoAnswerThenSaved",
                PrintOutcome::NoAnswer,
                {true},
                {PdfOutcome::Saved},
                {PrintCommand::noAnswerMessage()},
                1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, TheSaveDialogSuggestsTheLearnersName) {
    platform.outcomes = {PrintOutcome::NoPrinter, PrintOutcome::NoPrinter};
    platform.wantPdf = {true, true};
    print("山田太郎");
    print("../花子");
    EXPECT_EQ(platform.suggestedFiles, (Strings{"多角形と角_山田太郎.pdf", "多角形と角_花子.pdf"}));
}

// ---- A print that cannot reach a printer leaves the lesson as it was

enum class Save { No, DialogCancelled, FailsThenNo, Saved };

struct FaultCase {
    const char* name;
    const char* answer;
    Save save;
};

void PrintTo(const FaultCase& k, std::ostream* os) {
    *os << k.name;
}

class NoPrinterTest : public PrintTest, public testing::WithParamInterface<FaultCase> {
protected:
    // A lesson under way, so that a print has much to disturb: an example
    // dragged away from, "nonClear" ticked, the grid shown, a thick green
    // memo, one straight line drawn with the tool still on and red chosen
    // for the next one.
    void lessonUnderWay() {
        click(c().Check2);
        click(c().Option3[2]);
        drag(float(s().D.x), s().D.y, float(s().D.x) + 20, s().D.y - 15);
        click(c().Check3);
        click(c().Command4);
        click(c().Command3);
        click(c().Option1[5]);
        drag(100, 100, 300, 180);
        click(c().Command5);
        drag(50, 400, 700, 420);
        click(c().Option2[0]);
        move(420, 260);
    }
};

TEST_P(NoPrinterTest, SaysSoAndLeavesTheLessonAsItWas) {
    const FaultCase& k = GetParam();
    platform.outcomes.push_back(PrintOutcome::NoPrinter);
    switch (k.save) {
        case Save::No:
            platform.wantPdf = {false};
            break;
        case Save::DialogCancelled:
            platform.wantPdf = {true};
            platform.saves = {PdfOutcome::Cancelled};
            break;
        case Save::FailsThenNo:
            platform.wantPdf = {true, false};
            platform.saves = {PdfOutcome::Failed};
            break;
        case Save::Saved:
            platform.wantPdf = {true};
            platform.saves = {PdfOutcome::Saved};
            break;
    }
    lessonUnderWay();
    ASSERT_EQ(s().lineMode, 1);
    ASSERT_TRUE(control(c().Check1[0]).checked);
    const Strings before = windowSnapshot(form());

    print(k.answer);

    const Strings after = windowSnapshot(form());
    EXPECT_EQ(changedLines(before, after), Strings{});
    EXPECT_EQ(after.size(), before.size());
    const bool printed = *k.answer != '\0';
    Strings offers;
    if (printed) offers.push_back(PrintCommand::noPrinterMessage());
    if (printed && k.save == Save::FailsThenNo) offers.push_back(PrintCommand::pdfFailedMessage());
    EXPECT_EQ(platform.offers, offers);
    EXPECT_EQ(nameLabel().caption, printed ? "名前：" + std::string(k.answer) : "");
    EXPECT_EQ(nameLabel().visible, printed);
    EXPECT_EQ(bitmap().hasBackground(), printed);
    EXPECT_FALSE(form().printCommand().isPrinting());

    // The straight-line tool, still on, puts the next line into slot 2.
    drag(60, 500, 400, 520);
    EXPECT_TRUE(control(c().Check1[1]).checked);
    EXPECT_EQ(overlays().line(canvas().Line4[1]).x2, 400);
    EXPECT_EQ(overlays().line(canvas().Line4[1]).rgb, 0xFF0000u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NoPrinterTest,
    testing::Values(FaultCase{"EmptyAnswer", "", Save::No}, FaultCase{"NoPdf", "太郎", Save::No},
                    FaultCase{"SaveDialogCancelled", "太郎", Save::DialogCancelled},
                    FaultCase{"PdfFailsThenNo", "太郎", Save::FailsThenNo},
                    FaultCase{"PdfSaved", "太郎", Save::Saved}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- While a print is under way

// A print whose answers have not come yet leaves the window working: the
// figure drags and repaints, the grid switches, and a second click on 印刷
// is ignored. Once the answer comes, the next print goes on as the first.
TEST_F(PrintTest, AWindowWaitingOnThePrinterGoesOnWorking) {
    platform.holdPrints = true;
    platform.wantPdf = {true};
    platform.saves = {PdfOutcome::Saved};
    print("太郎");
    ASSERT_TRUE(platform.pendingPrint);
    EXPECT_TRUE(form().printCommand().isPrinting());
    EXPECT_EQ(nameLabel().caption, "名前：太郎");

    bitmap().takeDamage();
    drag(600, 150, 560, 120);
    EXPECT_EQ(s().A.x, 560);
    EXPECT_EQ(s().A.y, 120);
    EXPECT_FALSE(bitmap().takeDamage().empty()) << "the canvas did not repaint";
    click(c().Command4);
    EXPECT_EQ(s().gridOn, 1);
    print("次郎");
    EXPECT_EQ(platform.prompts.size(), 1u) << "a second print started while the first waited";
    EXPECT_EQ(platform.prints, 1);
    EXPECT_TRUE(form().printCommand().isPrinting());
    EXPECT_EQ(nameLabel().caption, "名前：太郎");

    auto answer = std::move(platform.pendingPrint);
    platform.pendingPrint = nullptr;
    answer(PrintOutcome::NoAnswer);
    EXPECT_EQ(platform.offers, Strings{PrintCommand::noAnswerMessage()});
    EXPECT_EQ(platform.suggestedFiles, Strings{"多角形と角_太郎.pdf"});
    EXPECT_FALSE(form().printCommand().isPrinting());
    EXPECT_EQ(nameLabel().caption, "名前：太郎");

    platform.holdPrints = false;
    platform.names.clear();
    platform.outcomes = {PrintOutcome::NoAnswer};
    print("花子");
    EXPECT_EQ(platform.prompts.size(), 2u);
    EXPECT_EQ(platform.offers,
              (Strings{PrintCommand::noAnswerMessage(), PrintCommand::noAnswerMessage()}));
    EXPECT_EQ(nameLabel().caption, "名前：花子");
}

// Whichever question is still open, the name prompt, the printer, the PDF
// offer or the save dialog, a second click on 印刷 asks nothing.
enum class Stage { Name, Printer, Offer, Save };

class OpenQuestionTest : public PrintTest, public testing::WithParamInterface<Stage> {};

TEST_P(OpenQuestionTest, ASecondClickAsksNothingUntilTheAnswerComes) {
    const Stage stage = GetParam();
    platform.holdNames = stage == Stage::Name;
    platform.holdPrints = stage == Stage::Printer;
    platform.holdOffers = stage == Stage::Offer;
    platform.holdSaves = stage == Stage::Save;
    if (stage != Stage::Printer) platform.outcomes = {PrintOutcome::NoPrinter};
    platform.wantPdf = {true};
    print("太郎");
    ASSERT_TRUE(form().printCommand().isPrinting());
    const std::size_t prompts = platform.prompts.size(), offers = platform.offers.size(),
                      files = platform.suggestedFiles.size();
    const int prints = platform.prints;

    click(c().Command6);
    click(c().Command6);
    EXPECT_EQ(platform.prompts.size(), prompts);
    EXPECT_EQ(platform.prints, prints);
    EXPECT_EQ(platform.offers.size(), offers);
    EXPECT_EQ(platform.suggestedFiles.size(), files);
    EXPECT_TRUE(form().printCommand().isPrinting());

    // The answer that ends the print.
    switch (stage) {
        case Stage::Name:
            EXPECT_EQ(nameLabel().caption, "");
            platform.pendingName("太郎");
            break;
        case Stage::Printer:
            platform.pendingPrint(PrintOutcome::Printed);
            break;
        case Stage::Offer:
            platform.pendingOffer(false);
            break;
        case Stage::Save:
            platform.pendingSave(PdfOutcome::Saved);
            break;
    }
    EXPECT_FALSE(form().printCommand().isPrinting());
    EXPECT_EQ(nameLabel().caption, "名前：太郎");
    EXPECT_EQ(platform.prints, 1);

    platform.holdNames = platform.holdPrints = platform.holdOffers = platform.holdSaves = false;
    platform.names.clear();  // the name typed at the held prompt was answered by hand
    print("花子");
    EXPECT_EQ(platform.prompts.size(), 2u);
    EXPECT_EQ(platform.prints, 2);
    EXPECT_EQ(nameLabel().caption, "名前：花子");
}

INSTANTIATE_TEST_SUITE_P(Stages, OpenQuestionTest,
                         testing::Values(Stage::Name, Stage::Printer, Stage::Offer, Stage::Save),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Stage::Name:
                                     return std::string("NamePrompt");
                                 case Stage::Printer:
                                     return std::string("Printer");
                                 case Stage::Offer:
                                     return std::string("PdfOffer");
                                 case Stage::Save:
                                     return std::string("SaveDialog");
                             }
                             return std::string();
                         });

// A name prompt answered later with nothing refuses the print, and the
// next click asks again.
TEST_F(PrintTest, APromptCancelledLaterEndsThePrint) {
    platform.holdNames = true;
    click(c().Command6);
    ASSERT_TRUE(platform.pendingName);
    EXPECT_TRUE(form().printCommand().isPrinting());
    platform.pendingName("");
    EXPECT_FALSE(form().printCommand().isPrinting());
    EXPECT_EQ(platform.prints, 0);
    EXPECT_EQ(nameLabel().caption, "");
    click(c().Command6);
    EXPECT_EQ(platform.prompts.size(), 2u);
}

}  // namespace
}  // namespace commands_test
