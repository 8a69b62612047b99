// Whatever the learner answers at the print prompt is shown as typed, goes
// to the printer (or the PDF offered instead) and leaves the window
// working; the PDF's suggested file name is made safe.
#include <string>

#include "commands/PrintCommand.h"
#include "commands_fixture.h"

namespace commands_test {
namespace {

using commands::PrintCommand;
using Strings = std::vector<std::string>;
using namespace std::string_literals;  // "\0"s keeps a NUL inside a name

std::string repeated(const std::string& s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

// 10,000 characters, Japanese and Latin with blanks.
std::string tenThousandCharacters() {
    // "山田花子 Yamada Hanako " is 19 characters.
    return repeated("山田花子 Yamada Hanako ", 526) + std::string(6, 'x');
}

struct NameCase {
    const char* name;
    std::string answer;
    // What the label shows after "名前：", when not the answer as typed.
    std::string shown = {};
};

// Failures name the case, not its bytes.
void PrintTo(const NameCase& k, std::ostream* os) {
    *os << k.name;
}

const NameCase kHostileNames[] = {
    {"RichText", "<h1>大</h1><b>太郎</b><br><table><tr><td>x</td></tr></table>&amp;&lt;"},
    {"Bold", "<b>x</b>"},
    {"Image", "<img src=\"a.png\">"},
    {"Font", "<font color=red>赤</font>"},
    {"TenThousandCharacters", tenThousandCharacters()},
    // No screen shows a control character alike (the page's text ended at a
    // NUL): the label leaves them out, tabs and line breaks apart.
    {"ControlCharacters", "a\rb\nc\td"s + "\0"s + "e\u202Efed\x1B[31m\x7F",
     "a\rb\nc\tde\u202Efed[31m"},
    {"Nul", "ab\0cd"s, "abcd"},
    {"C1Controls",
     "ab\xC2\x85"
     "c\xC2\x9B"
     "d",
     "abcd"},
    {"LineFeed", "山田\n太郎"},
    {"ThreeLinesWithCarriageReturn", "a\r\nb\nc"},
    {"LineSeparator", "山田\u2028花子"},
    {"Arabic", "محمد علي"},
    {"Hebrew", "דוד כהן"},
    {"RightToLeftBeforeJapanese", "שלום 太郎 123"},
    {"Emoji", "😀👩‍👩‍👧🇯🇵✏️"},
    {"OnlyBlanks", "  \u3000 "},
};

class HostileNameTest : public CommandsTest, public testing::WithParamInterface<NameCase> {};

TEST_P(HostileNameTest, IsShownAsTypedPrintsAndTheWindowGoesOn) {
    const std::string& name = GetParam().answer;
    ASSERT_FALSE(name.empty());
    platform.outcomes = {window::PrintOutcome::NoPrinter};
    platform.wantPdf = {true};
    platform.saves = {window::PdfOutcome::Saved};
    print(name);

    const std::string& shown = GetParam().shown.empty() ? name : GetParam().shown;
    EXPECT_EQ(nameLabel().caption, "名前：" + shown);
    EXPECT_EQ(nameLabel().caption.size(), std::string("名前：").size() + shown.size());
    EXPECT_TRUE(nameLabel().visible);
    EXPECT_EQ(platform.prints, 1);
    EXPECT_EQ(platform.offers, Strings{PrintCommand::noPrinterMessage()});
    EXPECT_EQ(platform.suggestedFiles, Strings{PrintCommand::pdfFileName(name)});
    EXPECT_FALSE(form().printCommand().isPrinting());

    // A drag still moves A, its side and its letter.
    drag(600, 150, 640, 190);
    EXPECT_EQ(s().A.x, 640);
    EXPECT_EQ(s().A.y, 190);
    EXPECT_EQ(overlays().line(canvas().Line1[0]).x1, 640);
    EXPECT_EQ(overlays().text(canvas().Label2[0]).left, 630);
    // And the next print takes the next name.
    print("太郎");
    EXPECT_EQ(nameLabel().caption, "名前：太郎");
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, testing::ValuesIn(kHostileNames),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The PDF file's suggested name

struct FileNameCase {
    const char* name;
    std::string answer;
    std::string file;
};

void PrintTo(const FileNameCase& k, std::ostream* os) {
    *os << k.name;
}

class PdfFileNameTest : public testing::TestWithParam<FileNameCase> {};

TEST_P(PdfFileNameTest, IsTheTitleAndTheNameMadeSafe) {
    EXPECT_EQ(PrintCommand::pdfFileName(GetParam().answer), GetParam().file);
}

const std::string kLong = repeated("山田花子", 2500);  // 10,000 characters
const std::string kFirstForty = repeated("山田花子", 10);

const FileNameCase kFileNames[] = {
    {"Japanese", "山田太郎", "多角形と角_山田太郎.pdf"},
    {"Latin", "Hanako", "多角形と角_Hanako.pdf"},
    {"BlanksInside", "  山田 \u3000 花子 ", "多角形と角_山田 花子.pdf"},
    {"OnlyBlanks", " \u3000 \t ", "多角形と角.pdf"},
    {"WayUpTheFolders", "../../etc/x", "多角形と角_etc x.pdf"},
    {"WindowsPath", "..\\C:\\x", "多角形と角_C x.pdf"},
    {"Hidden", ".hidden", "多角形と角_hidden.pdf"},
    {"OnlyDots", "...", "多角形と角.pdf"},
    {"OnlySeparators", "/\\/", "多角形と角.pdf"},
    {"TrailingDot", "太郎.", "多角形と角_太郎.pdf"},
    {"RefusedByFat", "a*b?c\"d<e>f|g:h", "多角形と角_a b c d e f g h.pdf"},
    {"ControlCharacters", "a\rb\nc"s + "\0"s + "d\x1B[31m\x7F", "多角形と角_a b c d [31m.pdf"},
    {"DirectionOverride", "abc\u202Efdp.exe", "多角形と角_abcfdp.exe.pdf"},
    {"Emoji", "花子😀", "多角形と角_花子😀.pdf"},
    {"TenThousandCharacters", kLong, "多角形と角_" + kFirstForty + ".pdf"},
    {"LongNameWithBlanks", std::string(39, 'a') + "    bbbb",
     "多角形と角_" + std::string(39, 'a') + " b.pdf"},
    {"Empty", "", "多角形と角.pdf"},
    // Bytes that are no UTF-8 at all are dropped; the letters round them stay.
    {"StrayBytes", "山\xFF田\xFE", "多角形と角_山田.pdf"},
    {"LoneContinuationBytes", "\x80\xBFx", "多角形と角_x.pdf"},
    {"TruncatedAtTheEnd", "花子\xE5\xB1", "多角形と角_花子.pdf"},
    {"TruncatedBeforeALetter",
     "\xE5\xB1"
     "b",
     "多角形と角_b.pdf"},
    {"EncodedSurrogate",
     "a\xED\xA0\x80"
     "b",
     "多角形と角_ab.pdf"},
    {"BeyondUnicode",
     "a\xF4\x90\x80\x80"
     "b",
     "多角形と角_ab.pdf"},
    {"FiveByteForm",
     "a\xF8\x88\x80\x80\x80"
     "b",
     "多角形と角_ab.pdf"},
    // An overlong form is no character either, whatever it would spell.
    {"OverlongSlash",
     "a\xC0\xAF"
     "b",
     "多角形と角_ab.pdf"},
    {"OverlongDot",
     "a\xE0\x80\xAE"
     "b",
     "多角形と角_ab.pdf"},
    {"OverlongFourBytes",
     "a\xF0\x80\x80\xAF"
     "b",
     "多角形と角_ab.pdf"},
    {"OverlongNul",
     "a\xC0\x80"
     "b",
     "多角形と角_ab.pdf"},
    {"OnlyStrayBytes", "\xFF\xFE\xC3", "多角形と角.pdf"},
};

INSTANTIATE_TEST_SUITE_P(Names, PdfFileNameTest, testing::ValuesIn(kFileNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the name, the file name is the title, at most forty characters
// of the name, and ".pdf", with no folder in it.
TEST(PdfFileName, NeverLeavesTheFolderOrGrowsWithTheName) {
    for (const NameCase& k : kHostileNames) {
        SCOPED_TRACE(k.name);
        const std::string file = PrintCommand::pdfFileName(k.answer);
        EXPECT_EQ(file.rfind("多角形と角", 0), 0u);
        EXPECT_EQ(file.substr(file.size() - 4), ".pdf");
        EXPECT_EQ(file.find_first_of("/\\:*?\"<>|"), std::string::npos);
        for (unsigned char ch : file) EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << file;
        EXPECT_LE(file.size(), std::string("多角形と角_.pdf").size() + 2 * 40 * 4);
    }
}

}  // namespace
}  // namespace commands_test
