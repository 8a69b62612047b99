// Whatever the learner answers at the print prompt is shown as typed, goes
// onto one PDF page through the no-printer fallback, and leaves the window
// working.
#include <QFileInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <string>

#include "print_fixture.h"

namespace reliability_test {
namespace {

struct NameCase {
    const char* name;
    QString (*answer)();
    // What the label shows after "名前：", when not the answer as typed.
    QString (*shown)() = nullptr;
};

QString tenThousandCharacters() {
    QString s;
    while (s.size() < 10000) s += QStringLiteral("山田花子 Yamada Hanako ");
    s.truncate(10000);
    return s;
}

class HostileNameTest : public PrintingWindowTest, public testing::WithParamInterface<NameCase> {};

TEST_P(HostileNameTest, IsShownAsTypedPrintsOnePageAndTheWindowGoesOn) {
    const QString name = GetParam().answer();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    ui->wantPdf = true;
    ui->files << file;
    print(name);

    Label* label = c().Label7;
    const QString shown = GetParam().shown ? GetParam().shown() : name;
    EXPECT_EQ(label->text(), QStringLiteral("名前：") + shown);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(ui->offers,
              QStringList{QString::fromStdString(commands::PrintCommand::noPrinterMessage())});
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(pdfPages(file), 1);

    // A drag still moves A, its side and its letter.
    test_support::leftDrag(*form, QPointF(600, 150), QPointF(640, 190));
    EXPECT_EQ(s().A.x, 640);
    EXPECT_EQ(s().A.y, 190);
    EXPECT_EQ(c().Line1[0]->x1(), 640);
    EXPECT_EQ(c().Label2[0]->left(), 630);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    testing::Values(
        NameCase{"RichText",
                 [] {
                     return QStringLiteral(
                         "<h1>大</h1><b>太郎</b><br><table><tr><td>x</td></tr></table>&amp;&lt;");
                 }},
        NameCase{"TenThousandCharacters", tenThousandCharacters},
        NameCase{"ControlCharacters",
                 [] {
                     return QStringLiteral("a\rb\nc\td") + QChar(0) + QStringLiteral("e") +
                            QChar(0x202E) + QStringLiteral("fed") + QChar(0x1B) +
                            QStringLiteral("[31m");
                 },
                 [] {
                     return QStringLiteral("a\rb\nc\tde") + QChar(0x202E) +
                            QStringLiteral("fed[31m");
                 }},
        NameCase{"Arabic", [] { return QStringLiteral("محمد علي"); }},
        NameCase{"Hebrew", [] { return QStringLiteral("דוד כהן"); }},
        NameCase{"RightToLeftBeforeJapanese", [] { return QStringLiteral("שלום 太郎 123"); }},
        NameCase{"Emoji", [] { return QStringLiteral("😀👩‍👩‍👧🇯🇵✏️"); }},
        NameCase{"OnlyBlanks", [] { return QStringLiteral("  \u3000 "); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A NUL in a name (pasted into the prompt) is neither shown nor the end of
// the name: the label reads on, as the page's does, and looks just as the
// label of the name without it.
TEST_F(PrintingWindowTest, ANulInTheNameIsLeftOutAndTheRestShown) {
    print(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    Label* label = c().Label7;
    EXPECT_EQ(label->text(), QStringLiteral("名前：abcd"));
    const QImage withNul = label->grab().toImage();
    print(QStringLiteral("abcd"));
    EXPECT_EQ(label->grab().toImage(), withNul);
}

// A line break in a name (a pasted one keeps it) makes the label a line
// taller: every line is shown, not only the first.
struct LineBreakCase {
    const char* name;
    const char16_t* answer;
};

class LineBreakTest : public PrintingWindowTest,
                      public testing::WithParamInterface<LineBreakCase> {};

TEST_P(LineBreakTest, EveryLineOfTheNameIsShown) {
    const QString name = QString::fromUtf16(GetParam().answer);
    print(name);
    Label* label = c().Label7;
    ASSERT_EQ(label->text(), QStringLiteral("名前：") + name);
    const int lines = int(name.count(u'\n') + name.count(QChar::LineSeparator)) + 1;
    const int pitch = QFontMetrics(label->font()).lineSpacing();
    const QImage shown = label->grab().toImage();
    for (int line = 0; line < lines; ++line) {
        SCOPED_TRACE(line);
        int dark = 0;
        for (int y = line * pitch; y < std::min((line + 1) * pitch, shown.height()); ++y)
            for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 128;
        EXPECT_GT(dark, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LineBreakTest,
                         testing::Values(LineBreakCase{"LineFeed", u"山田\n太郎"},
                                         LineBreakCase{"ThreeLinesWithCarriageReturn",
                                                       u"a\r\nb\nc"},
                                         LineBreakCase{"LineSeparator", u"山田\u2028花子"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability_test
