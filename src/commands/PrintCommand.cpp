#include "commands/PrintCommand.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "window/Form1.h"

namespace commands {
namespace {

constexpr const char* kDocName = "多角形と角";
constexpr int kFileNameChars = 40;

// UTF-8 into code points; a malformed byte is dropped.
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = std::uint8_t(s[i]);
        const int n = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
        if (n < 0 || i + std::size_t(n) >= s.size()) {
            ++i;
            continue;
        }
        char32_t u = n == 0 ? b : char32_t(b & (0x3F >> n));
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const auto c = std::uint8_t(s[i + std::size_t(k)]);
            if ((c >> 6) != 2) ok = false;
            u = (u << 6) | (c & 0x3F);
        }
        // An overlong form (a slash or a dot in two bytes) is malformed too.
        constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || u < kLeast[n] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
            ++i;
            continue;
        }
        out.push_back(u);
        i += std::size_t(n) + 1;
    }
    return out;
}

void appendUtf8(std::string& s, char32_t u) {
    if (u < 0x80) {
        s += char(u);
    } else if (u < 0x800) {
        s += char(0xC0 | (u >> 6));
        s += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += char(0xE0 | (u >> 12));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    } else {
        s += char(0xF0 | (u >> 18));
        s += char(0x80 | ((u >> 12) & 0x3F));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    }
}

// Unicode's white space.
bool isBlank(char32_t u) {
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F ||
           u == 0x205F || u == 0x3000;
}

bool isControl(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// Unicode's format characters (direction marks, joiners, the soft hyphen,
// tags): invisible, and a trap in a file name.
bool isFormat(char32_t u) {
    return u == 0xAD || (u >= 0x600 && u <= 0x605) || u == 0x61C || u == 0x6DD || u == 0x70F ||
           u == 0x890 || u == 0x891 || u == 0x8E2 || u == 0x180E || (u >= 0x200B && u <= 0x200F) ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2064) ||
           (u >= 0x2066 && u <= 0x206F) || u == 0xFEFF || (u >= 0xFFF9 && u <= 0xFFFB) ||
           u == 0x110BD || u == 0x110CD || (u >= 0x13430 && u <= 0x1343F) ||
           (u >= 0x1BCA0 && u <= 0x1BCA3) || (u >= 0x1D173 && u <= 0x1D17A) || u == 0xE0001 ||
           (u >= 0xE0020 && u <= 0xE007F);
}

bool refusedByFileSystems(char32_t u) {
    for (char c : std::string("/\\:*?\"<>|"))
        if (u == char32_t(c)) return true;
    return false;
}

}  // namespace

std::string PrintCommand::promptText() {
    return "名前を入力してください。\r\r名前を入力しないと印刷できません。";
}

std::string PrintCommand::noPrinterMessage() {
    return "プリンターが見つからないため、印刷できませんでした。\n\n"
           "かわりに PDF ファイルとして保存できます。";
}

std::string PrintCommand::noDefaultPrinterMessage() {
    return "通常使うプリンターが設定されていないため、印刷できませんでした。\n\n"
           "かわりに PDF ファイルとして保存できます。";
}

std::string PrintCommand::noAnswerMessage() {
    return "プリンターが応答しないため、印刷できませんでした。\n\n"
           "かわりに PDF ファイルとして保存できます。";
}

std::string PrintCommand::printerFailedMessage() {
    return "プリンターに送ることができず、印刷できませんでした。\n\n"
           "かわりに PDF ファイルとして保存できます。";
}

std::string PrintCommand::printerStoppedMessage() {
    return "プリンターが停止しているため、まだ印刷されていません。\n\n"
           "プリンターが再開されると、このページが印刷されます。";
}

std::string PrintCommand::pdfFailedMessage() {
    return "PDF ファイルを保存できませんでした。\n\n"
           "別の場所を選んで保存できます。";
}

// The label is text on every screen and page: a control character has no
// glyph, and toolkits and browsers disagree on it (nothing, a box, or the
// end of the text at a NUL), so it is left out. Tabs and line breaks are
// shown as such.
std::string PrintCommand::labelText(const std::string& learnerName) {
    std::string shown = "名前：";
    for (const char32_t u : codePoints(learnerName))
        if (!isControl(u) || u == '\t' || u == '\n' || u == '\r') appendUtf8(shown, u);
    return shown;
}

// Blanks, controls and the characters a file system or a USB stick's FAT
// refuses become one blank; leading dots (a hidden file, a way up the
// folders) and blanks at the ends go; the rest, Japanese letters among it,
// stays as typed, up to a length that leaves room in any file system.
std::string PrintCommand::pdfFileName(const std::string& learnerName) {
    std::vector<char32_t> safe;
    bool blank = false;
    for (const char32_t u : codePoints(learnerName)) {
        if (isFormat(u)) continue;
        if (isBlank(u) || isControl(u) || refusedByFileSystems(u)) {
            blank = !safe.empty();
            continue;
        }
        if (u == '.' && safe.empty()) continue;
        if (int(safe.size()) - std::count(safe.begin(), safe.end(), U' ') >= kFileNameChars) break;
        if (blank) safe.push_back(U' ');
        blank = false;
        safe.push_back(u);
    }
    while (!safe.empty() && (safe.back() == U'.' || safe.back() == U' ')) safe.pop_back();
    std::string name = kDocName;
    if (!safe.empty()) {
        name += '_';
        for (char32_t u : safe) appendUtf8(name, u);
    }
    return name + ".pdf";
}

// The name and the background picture are set before the printer is asked,
// as for every print: the learner sees the same window whether the page went
// to paper, to a PDF file or nowhere.
void PrintCommand::Command6Click() {
    if (busy_) return;
    busy_ = true;
    f_.platform().askName(promptText(), title(), [this](const std::string& name) { named(name); });
}

void PrintCommand::named(const std::string& name) {
    if (name.empty()) {  // cancelled, or nothing typed: nothing changes
        busy_ = false;
        return;
    }
    name_ = name;
    f_.setNameCaption(labelText(name));
    f_.gamen().setBackgroundFromCurrent();
    f_.platform().printWindow([this](window::PrintOutcome outcome) { printed(outcome); });
}

void PrintCommand::printed(window::PrintOutcome outcome) {
    using window::PrintOutcome;
    switch (outcome) {
        case PrintOutcome::Printed:
            busy_ = false;
            break;
        case PrintOutcome::HeldWhileStopped:
            busy_ = false;
            f_.platform().tell(printerStoppedMessage());
            break;
        case PrintOutcome::NoService:
        case PrintOutcome::NoPrinter:
            offerPdfInstead(noPrinterMessage());
            break;
        case PrintOutcome::NoDefault:
            offerPdfInstead(noDefaultPrinterMessage());
            break;
        case PrintOutcome::NoAnswer:
            offerPdfInstead(noAnswerMessage());
            break;
        case PrintOutcome::Failed:
            offerPdfInstead(printerFailedMessage());
            break;
    }
}

void PrintCommand::offerPdfInstead(const std::string& why) {
    f_.platform().offerPdf(why, [this](bool wanted) {
        if (!wanted) {
            busy_ = false;
            return;
        }
        f_.platform().savePdf(pdfFileName(name_), [this](window::PdfOutcome saved) {
            if (saved == window::PdfOutcome::Failed) {
                offerPdfInstead(pdfFailedMessage());
                return;
            }
            busy_ = false;
        });
    });
}

}  // namespace commands
