// Event-sequence fuzzer for the core window, without any toolkit (libFuzzer,
// ASan, UBSan).
//
// One core Form1 lives for the whole run, with a Platform of this file that
// answers the name prompt, the printer and the PDF questions as the input
// says: at once, or held back until a later step, as a browser's dialogs
// answer. Each input is decoded into the learner's actions on the core: the
// canvas's mouse events with any button code and any coordinates, clicks and
// set values on the controls, and 印刷. After every action the promises the
// handlers keep are checked, and that the damage the bitmap, the overlays,
// the texts and the controls report covers what changed (a shell repaints
// only that); a broken one, or an action that works for more than 250 ms,
// aborts, so libFuzzer reports the input.
//
// Each input starts from the initial screen: after every input the learner
// goes back to it by their own means (answering a held dialog, 初期画面, the
// boxes, 直線 on and off); what only a print changes (the name, the
// background picture) carries over.
// `CORE_FUZZER_TRACE=1 core_fuzzer FILE` replays one input and prints each
// event with the state after it. With CORE_FUZZER_STATS=DIR each process
// keeps its totals in a file of DIR, so a run on many processes can add
// them up.
//
// Input encoding (bytes past the end read as 0):
//   op % 16:  0-1 press               [button][point]
//             2-5 move                [button][point]
//             6-7 release             [button][point]
//             8 stroke                [n][point][point]: left press, n % 16 + 1 moves
//                                     along the segment, left release
//             9 path                  [n][button][dx s8][dy s8][step]: n % 64 + 1 moves
//                                     from the last point
//             10 click any control    [id % count]: labels too; one the learner cannot
//                                     reach (hidden, disabled) is skipped
//             11 click a live control [i % 28]: buttons but 終了, boxes, options
//             12 set a value          [id % count][value & 1]: userSetChecked
//             13 印刷                  [hold][len][name: len bytes; len 255: the next 8
//                                     bytes 1250 times][outcome % 7], then one byte per
//                                     PDF offer [want & 1] and per save [outcome % 3]
//             14 answer               the question held back, if any; its answers are
//                                     read as in 13
//             15 hover                [point], no button
//   op >= 0xF0: the raw input a shell reports to window::Input, by op - 0xF0:
//             0-7 pointer event       [action % 4][id % 3][kind % 4][button: 1 << b % 6]
//                                     [buttons & 63][point]
//             8-11 key on a control   [id % count][key % 7][down & 1][repeat & 1]
//             12 a question shown, 13 one answered
//             14 click                [id % count]: any control, also one the learner
//                                     cannot reach, which must change nothing
//             15 set a value          [id % count][value & 1], likewise
//   button:   < 0xF8: % 8 of 0, left 1, right 2, middle 4, 3, left, right, 8;
//             else from a table of odd codes (-1, INT_MIN, INT_MAX, 16, 255, 7, 5, 6)
//   point:    [kind], then by kind % 8:
//             0 near A, 1 near D      [dx s8][dy s8][fraction]
//             2 near B or C           [which][dx s8][dy s8][fraction]
//             3 on or around the canvas [x u16][y u16][fraction]
//             4 from the last point   [dx s8][dy s8][step]: step of 1/4 to 10^6 pixels
//             5 far away              [signs][mantissa x][exponent x][mantissa y][exponent y]:
//                                     up to ±1.9e38
//             6 any float             [x f32][y f32]
//             7 edge values           [ix][iy] from a table
//             Non-finite coordinates become ±FLT_MAX, as no window system sends them.
//   fraction: low nibble x/16, high nibble y/16
//   hold:     bits 0-3 hold back the name, the printer's outcome, the PDF offer, the save

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/PrintCommand.h"
#include "fuzz_input.h"
#include "paint/Bitmap.h"
#include "tools/LineTool.h"
#include "window/Form1.h"

namespace {

using window::ControlId;
using window::ControlKind;
using window::PdfOutcome;
using window::PrintOutcome;

constexpr double kEventLimitMs = 250;

using fuzz::Reader;

struct Totals {
    unsigned long long inputs = 0, events = 0, resets = 0, prints = 0, ends = 0;
    double slowestMs = 0;
    const char* slowest = "";
} totals;

window::Form1* form = nullptr;
Reader* reader = nullptr;  // the input being played; answers are read from it when asked
const char* current = "";  // the action being checked, for the report
bool trace = false;
bool ended = false;  // 終了: the rest of the input is not played
double lastX = 400, lastY = 300;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "core_fuzzer: after event %llu (%s) of input %llu: %s\n", totals.events,
                 current, totals.inputs, what);
    std::fflush(stderr);
    __builtin_trap();
}

// The checks are no part of what the fuzzer explores: kept out of its
// coverage and comparison tracing, which would also slow every event.
#define UNTRACED __attribute__((no_sanitize("coverage")))

#define REQUIRE(cond)                 \
    do {                              \
        if (!(cond)) violated(#cond); \
    } while (0)

window::Controls& c() {
    return form->controls();
}
WindowState& s() {
    return form->state();
}

// ---------------------------------------------------------------------------
// The platform: answers as the input says, and checks each question against
// the print in progress.

UNTRACED bool validUtf8(const std::string& t, std::vector<char32_t>* out) {
    for (std::size_t i = 0; i < t.size();) {
        const auto b = std::uint8_t(t[i]);
        const int n = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
        if (n < 0 || i + std::size_t(n) >= t.size()) return false;
        char32_t u = n == 0 ? b : char32_t(b & (0x3F >> n));
        for (int k = 1; k <= n; ++k) {
            const auto x = std::uint8_t(t[i + std::size_t(k)]);
            if ((x >> 6) != 2) return false;
            u = (u << 6) | (x & 0x3F);
        }
        const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (u < least[n] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
        if (out) out->push_back(u);
        i += std::size_t(n) + 1;
    }
    return true;
}

// The suggested PDF name must be one any file system takes and that shows
// what it is: the lesson's title, then "_" and the name made safe.
UNTRACED bool safeFileName(const std::string& f) {
    static const std::string kTitle = "多角形と角", kPdf = ".pdf";
    if (f.size() < kTitle.size() + kPdf.size() || f.compare(0, kTitle.size(), kTitle) != 0 ||
        f.compare(f.size() - kPdf.size(), kPdf.size(), kPdf) != 0)
        return false;
    std::vector<char32_t> u;
    if (!validUtf8(f.substr(kTitle.size(), f.size() - kTitle.size() - kPdf.size()), &u))
        return false;
    if (u.empty()) return true;
    if (u[0] != U'_' || u.size() < 2) return false;
    if (u[1] == U'.' || u[1] == U' ' || u.back() == U'.' || u.back() == U' ') return false;
    int shown = 0;
    for (std::size_t i = 1; i < u.size(); ++i) {
        const char32_t x = u[i];
        if (x < 0x20 || (x >= 0x7F && x <= 0x9F)) return false;
        if (std::u32string(U"/\\:*?\"<>|").find(x) != std::u32string::npos) return false;
        // Invisible ones: joiners, direction marks, the byte order mark.
        if ((x >= 0x200B && x <= 0x200F) || (x >= 0x202A && x <= 0x202E) ||
            (x >= 0x2060 && x <= 0x2064) || (x >= 0x2066 && x <= 0x206F) || x == 0xFEFF ||
            x == 0xAD)
            return false;
        // Blanks other than one plain blank between words.
        if (x == 0x85 || x == 0xA0 || x == 0x3000 || (x >= 0x2000 && x <= 0x200A) || x == 0x2028 ||
            x == 0x2029)
            return false;
        if (x == U' ' && u[i - 1] == U' ') return false;
        if (x != U' ') ++shown;
    }
    return shown <= 40;
}

class FuzzPlatform : public window::Platform {
public:
    enum Hold : unsigned { kName = 1, kPrint = 2, kOffer = 4, kSave = 8 };

    // The print step's script; a click on 印刷 elsewhere uses the last one.
    std::string name;
    PrintOutcome outcome = PrintOutcome::Printed;
    unsigned hold = 0;

    // A question held back, answered by a later step or when the next
    // input starts over.
    std::function<void()> pending;
    // From the prompt to the last answer of a print.
    bool open = false;
    int prompts = 0;

    void askName(const std::string& prompt, const std::string& title,
                 std::function<void(const std::string&)> answer) override {
        REQUIRE(!open);  // a second print while one is under way
        REQUIRE(prompt == commands::PrintCommand::promptText());
        REQUIRE(title == "印刷");
        open = true;
        ++prompts;
        asked_ = name;
        next_ = Next::Page;
        later(kName, [this, answer = std::move(answer)] {
            if (asked_.empty()) {
                open = false;
                next_ = Next::Nothing;
            }
            answer(asked_);
        });
    }

    void printWindow(std::function<void(PrintOutcome)> done) override {
        expect(Next::Page);
        const window::Form1& f = *form;
        const window::TextOverlay& label = f.overlays().text(f.canvas().Label7);
        REQUIRE(label.caption == commands::PrintCommand::labelText(asked_));
        REQUIRE(label.visible);
        REQUIRE(f.gamen().hasBackground());
        ++totals.prints;
        later(kPrint, [this, done = std::move(done)] {
            const PrintOutcome o = outcome;
            switch (o) {
                case PrintOutcome::Printed:
                    open = false;
                    next_ = Next::Nothing;
                    break;
                case PrintOutcome::HeldWhileStopped:
                    open = false;
                    next_ = Next::Tell;
                    break;
                case PrintOutcome::NoService:
                case PrintOutcome::NoPrinter:
                    offer(commands::PrintCommand::noPrinterMessage());
                    break;
                case PrintOutcome::NoDefault:
                    offer(commands::PrintCommand::noDefaultPrinterMessage());
                    break;
                case PrintOutcome::NoAnswer:
                    offer(commands::PrintCommand::noAnswerMessage());
                    break;
                case PrintOutcome::Failed:
                    offer(commands::PrintCommand::printerFailedMessage());
                    break;
            }
            done(o);
            REQUIRE(next_ != Next::Tell);  // the stopped printer was not told
        });
    }

    void offerPdf(const std::string& message, std::function<void(bool)> answer) override {
        expect(Next::Offer);
        REQUIRE(message == offered_);
        next_ = Next::Nothing;
        later(kOffer, [this, answer = std::move(answer)] {
            const bool want = reader && (reader->u8() & 1);
            if (want) {
                next_ = Next::Save;
            } else {
                open = false;
                next_ = Next::Nothing;
            }
            answer(want);
        });
    }

    void savePdf(const std::string& fileName, std::function<void(PdfOutcome)> done) override {
        expect(Next::Save);
        REQUIRE(fileName == commands::PrintCommand::pdfFileName(asked_));
        REQUIRE(safeFileName(fileName));
        next_ = Next::Nothing;
        later(kSave, [this, done = std::move(done)] {
            static constexpr PdfOutcome kSaves[3] = {PdfOutcome::Saved, PdfOutcome::Cancelled,
                                                     PdfOutcome::Failed};
            const PdfOutcome o = reader ? kSaves[reader->u8() % 3] : PdfOutcome::Cancelled;
            if (o == PdfOutcome::Failed) {
                offer(commands::PrintCommand::pdfFailedMessage());
            } else {
                open = false;
                next_ = Next::Nothing;
            }
            done(o);
        });
    }

    void tell(const std::string& message) override {
        expect(Next::Tell);
        REQUIRE(message == commands::PrintCommand::printerStoppedMessage());
        next_ = Next::Nothing;
    }

    void endProgram() override {
        ++totals.ends;
        ended = true;
    }

    // Answers the question held back; the answer may ask the next one.
    void answerPending() {
        std::function<void()> p = std::move(pending);
        pending = nullptr;
        p();
    }

private:
    enum class Next { Nothing, Page, Offer, Save, Tell };

    void expect(Next n) {
        REQUIRE(open || n == Next::Tell);
        REQUIRE(next_ == n);
    }
    void offer(const std::string& message) {
        offered_ = message;
        next_ = Next::Offer;
    }
    void later(Hold h, std::function<void()> give) {
        REQUIRE(!pending);  // one question at a time
        if (hold & h)
            pending = std::move(give);
        else
            give();
    }

    std::string asked_;  // the name the prompt answers with
    std::string offered_;
    Next next_ = Next::Nothing;
};

FuzzPlatform* platform = nullptr;

// ---------------------------------------------------------------------------
// What the shell would repaint, checked against what changed.

// The bitmap as a shell shows it: brought over from the core's bitmap only
// where the damage says, as a shell repaints. A pixel that changed outside
// the damage leaves the two different.
std::vector<paint::Index> shownPixels;
std::vector<paint::Index> initialPixels;
std::vector<window::Control> shownControls;
std::vector<window::LineOverlay> shownLines;
window::ShapeOverlay shownShape;
std::vector<window::TextOverlay> shownTexts;

// Comparing all half a million pixels costs more than most events, so after
// an event only a sixteenth of the rows, a different one each time, and all
// of them at the end of every input: a pixel the damage missed is found
// before the input ends (unless later damage repaired it), within the input
// that caused it. CORE_FUZZER_FULL=1 (and the trace) compares all of them
// after every event, to tell which event it was.
constexpr int kStripes = 16;
int stripe = 0;
bool everyPixel = false;

// Kept free of sanitizer checks and of libFuzzer's comparison tracing,
// which would make them the whole run. Copies the damaged area over and
// says whether it holds a black pixel.
__attribute__((no_sanitize("address", "undefined", "coverage"))) bool bringOver(
    const paint::Index* now, paint::Index* shown, int w, const paint::Rect& r) {
    const paint::Index kBlack = paint::kBlack;
    unsigned dark = 0;
    for (int y = r.y0; y <= r.y1; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(w);
        for (int x = r.x0; x <= r.x1; ++x) {
            const paint::Index p = now[row + std::size_t(x)];
            dark |= p == kBlack;
            shown[row + std::size_t(x)] = p;
        }
    }
    return dark != 0;
}

// The first pixel of rows y0..y1 that differs, or -1.
__attribute__((no_sanitize("address", "undefined", "coverage"))) long firstDifference(
    const paint::Index* now, const paint::Index* shown, int w, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(w);
        unsigned diff = 0;
        for (int x = 0; x < w; ++x) diff |= now[row + std::size_t(x)] ^ shown[row + std::size_t(x)];
        if (diff == 0) continue;
        for (int x = 0; x < w; ++x)
            if (now[row + std::size_t(x)] != shown[row + std::size_t(x)]) return long(row) + x;
    }
    return -1;
}

UNTRACED void checkBitmap(bool allRows) {
    paint::Bitmap& b = form->gamen();
    const int w = b.width(), h = b.height();
    const paint::Index* now = b.data();
    paint::Index* shown = shownPixels.data();
    bool black = false;
    for (const paint::Rect& r : b.takeDamage()) {
        REQUIRE(!r.empty());
        REQUIRE(r.x0 >= 0 && r.y0 >= 0 && r.x1 < w && r.y1 < h);
        black |= bringOver(now, shown, w, r);
    }
    REQUIRE(!black);  // outside PaintAngleMarks the bitmap holds no black pixel
    int y0 = 0, y1 = h - 1;
    if (!allRows && !everyPixel) {
        y0 = h * stripe / kStripes;
        y1 = h * (stripe + 1) / kStripes - 1;
        stripe = (stripe + 1) % kStripes;
    }
    const long at = firstDifference(now, shown, w, y0, y1);
    if (at >= 0) {
        std::fprintf(stderr,
                     "core_fuzzer: pixel (%ld, %ld) is 0x%08x but was 0x%08x when last damaged\n",
                     at % w, at / w, now[at], shown[at]);
        violated("the bitmap's damage covers every changed pixel");
    }
}

UNTRACED bool same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

UNTRACED bool sameLine(const window::LineOverlay& a, const window::LineOverlay& b) {
    return same(a.x1, b.x1) && same(a.y1, b.y1) && same(a.x2, b.x2) && same(a.y2, b.y2) &&
           a.rgb == b.rgb && a.width == b.width && a.visible == b.visible && a.layer == b.layer;
}

struct Cover {
    const std::vector<paint::Rect>& rects;
    std::size_t hit = 0;  // consecutive samples mostly fall in the same piece
    UNTRACED bool at(int x, int y) {
        if (hit < rects.size()) {
            const paint::Rect& r = rects[hit];
            if (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1) return true;
        }
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const paint::Rect& r = rects[i];
            if (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1) {
                hit = i;
                return true;
            }
        }
        return false;
    }
};

// Every point of the part of a visible line on the canvas lies in the
// damage. Lines with an end beyond a million pixels are left out: there the
// clipped ends are only as good as the rounding of the clip.
UNTRACED void requireLineCovered(const window::LineOverlay& l, Cover& cover) {
    if (!l.visible) return;
    for (double v : {l.x1, l.y1, l.x2, l.y2})
        if (!(std::fabs(v) <= 1e6)) return;
    double area[4] = {0, 0, window::kCanvasWidth - 1, window::kCanvasHeight - 1};
    double p[4];
    if (!window::Overlays::clip(l, area, p)) return;
    const double len = std::hypot(p[2] - p[0], p[3] - p[1]);
    const int n = int(std::ceil(len / 8)) + 1;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const int x = int(std::floor(p[0] + (p[2] - p[0]) * t));
        const int y = int(std::floor(p[1] + (p[3] - p[1]) * t));
        if (!cover.at(x, y)) {
            std::fprintf(stderr,
                         "core_fuzzer: line (%g, %g)-(%g, %g) width %d: (%d, %d) not in the "
                         "damage\n",
                         l.x1, l.y1, l.x2, l.y2, l.width, x, y);
            violated("the overlays' damage covers every line that changed");
        }
    }
}

UNTRACED void requireShapeCovered(const window::ShapeOverlay& sh, Cover& cover) {
    if (!sh.visible || !std::isfinite(sh.left) || !std::isfinite(sh.top)) return;
    const double x0 = std::max(sh.left, 0.0), y0 = std::max(sh.top, 0.0);
    const double x1 = std::min(sh.left + sh.width, double(window::kCanvasWidth - 1));
    const double y1 = std::min(sh.top + sh.height, double(window::kCanvasHeight - 1));
    if (x0 > x1 || y0 > y1) return;
    for (double x : {x0, x1})
        for (double y : {y0, y1})
            if (!cover.at(int(std::floor(x)), int(std::floor(y))))
                violated("the overlays' damage covers the eraser outline wherever it changed");
}

UNTRACED void checkOverlayDamage() {
    window::Overlays& o = form->overlays();
    const std::vector<paint::Rect>& damage = o.takeDamage();
    Cover cover{damage};
    REQUIRE(o.lineCount() == shownLines.size());
    for (std::size_t i = 0; i < shownLines.size(); ++i) {
        const window::LineOverlay& now = o.line(window::LineId(i));
        if (sameLine(now, shownLines[i])) continue;
        requireLineCovered(shownLines[i], cover);
        requireLineCovered(now, cover);
        shownLines[i] = now;
    }
    const window::ShapeOverlay& sh = o.shape();
    if (!same(sh.left, shownShape.left) || !same(sh.top, shownShape.top) ||
        sh.width != shownShape.width || sh.height != shownShape.height ||
        sh.visible != shownShape.visible || sh.rgb != shownShape.rgb) {
        requireShapeCovered(shownShape, cover);
        requireShapeCovered(sh, cover);
        shownShape = sh;
    }

    const std::vector<window::TextId>& texts = o.takeTextChanges();
    REQUIRE(o.textCount() == shownTexts.size());
    std::vector<std::uint8_t> listed(shownTexts.size(), 0);
    for (window::TextId t : texts) {
        REQUIRE(t >= 0 && std::size_t(t) < listed.size() && !listed[std::size_t(t)]);
        listed[std::size_t(t)] = 1;
    }
    for (std::size_t i = 0; i < shownTexts.size(); ++i) {
        const window::TextOverlay& now = o.text(window::TextId(i));
        window::TextOverlay& was = shownTexts[i];
        if (same(now.left, was.left) && same(now.top, was.top) && now.visible == was.visible &&
            now.caption == was.caption)
            continue;
        REQUIRE(listed[i]);  // a text changed without being listed
        was = now;
    }
}

UNTRACED void checkControlChanges() {
    window::Controls& k = c();
    const std::vector<ControlId>& changes = k.takeChanges();
    std::vector<std::uint8_t> listed(k.size(), 0);
    for (ControlId id : changes) {
        REQUIRE(id >= 0 && std::size_t(id) < k.size() && !listed[std::size_t(id)]);
        listed[std::size_t(id)] = 1;
    }
    for (std::size_t i = 0; i < k.size(); ++i) {
        const window::Control& now = k[ControlId(i)];
        window::Control& was = shownControls[i];
        if (now.caption == was.caption && now.visible == was.visible &&
            now.enabled == was.enabled && now.checked == was.checked && now.bold == was.bold)
            continue;
        REQUIRE(listed[i]);  // a control changed without being listed
        was = now;
    }
}

// ---------------------------------------------------------------------------
// The promises of the handlers.

UNTRACED bool isFlag(double v) {
    return v == 0 || v == 1;
}

struct Pen {
    int color, width, outline;
};
constexpr Pen kPens[8] = {
    {paint::kRed, 3, 0}, {paint::kGreen, 3, 0}, {paint::kBlue, 3, 0}, {paint::kWhite, 15, 15},
    {paint::kRed, 6, 0}, {paint::kGreen, 6, 0}, {paint::kBlue, 6, 0}, {paint::kWhite, 25, 25},
};
constexpr int kLineColors[4] = {paint::kRed, paint::kGreen, paint::kBlue, paint::kBlack};

// What each control is to the checks, by its id.
struct Role {
    int pen = -1, colour = -1;  // Option1(pen), Option2(colour)
    bool panel = false;         // a row of the angle panel: Label3, Label5, Label6, Option3
};
std::vector<Role> roles;

void learnRoles() {
    window::Controls& k = c();
    roles.assign(k.size(), Role{});
    for (std::size_t i = 0; i < 8; ++i) roles[std::size_t(k.Option1[i])].pen = int(i);
    for (std::size_t i = 0; i < 4; ++i) {
        roles[std::size_t(k.Option2[i])].colour = int(i);
        for (ControlId id : {k.Label3[i], k.Label5[i], k.Label6[i], k.Option3[i]})
            roles[std::size_t(id)].panel = true;
    }
}

UNTRACED bool isCaption(const std::string& t) {
    // " " and the degrees 0..360, without leading zeros.
    if (t.size() < 2 || t.size() > 4 || t[0] != ' ') return false;
    if (t[1] == '0' && t.size() > 2) return false;
    int v = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
    }
    return v <= 360;
}

UNTRACED void checkInvariants(bool allRows = false) {
    const WindowState& st = s();
    window::Controls& k = c();
    const window::Overlays& o = form->overlays();
    const window::CanvasIds& cv = form->canvas();
    tools::PointerRouter& router = form->pointer();

    // Tool modes: at most one, and the one the pointer goes to.
    REQUIRE(isFlag(st.memoMode) && isFlag(st.lineMode));
    REQUIRE(!(st.memoMode == 1 && st.lineMode == 1));
    REQUIRE((&router.current() == &form->memoPen()) == (st.memoMode == 1));
    REQUIRE((&router.current() == &form->lineTool()) == (st.lineMode == 1));
    REQUIRE(isFlag(st.penDown) && isFlag(st.lineDragging));
    REQUIRE(st.penDown == 0 || st.memoMode == 1);
    REQUIRE(st.lineDragging == 0 || st.lineMode == 1);
    REQUIRE(st.dragTarget == 0 || st.dragTarget == 1 || st.dragTarget == 4);
    REQUIRE(st.dragTarget == 0 || (st.memoMode == 0 && st.lineMode == 0));
    REQUIRE(st.lineSlot == std::floor(st.lineSlot) && st.lineSlot >= 0 && st.lineSlot <= 5);
    REQUIRE(st.lineMode == 0 || (st.lineSlot >= 1 && st.lineSlot <= 5));

    // In one pass over the controls: captions in bold, options enabled and
    // the panel's rows shown go with the modes, and every other control
    // keeps the weight of its layout, stays enabled and shows; one option
    // of the sixteen is selected.
    const bool memo = st.memoMode == 1, line = st.lineMode == 1, panel = st.angleShown == 1;
    int selected = 0;
    for (std::size_t i = 0; i < k.size(); ++i) {
        const ControlId id = ControlId(i);
        const window::Control& ctl = k[id];
        const Role& role = roles[i];
        REQUIRE(ctl.enabled == (role.pen >= 0 ? memo : role.colour >= 0 ? line : true));
        REQUIRE(ctl.visible == (role.panel ? panel : true));
        if (id == k.Command3)
            REQUIRE(ctl.bold == memo);
        else if (id == k.Command5)
            REQUIRE(ctl.bold == line);
        else if (id == k.Command4)
            REQUIRE(ctl.bold == (st.gridOn == 1));
        else
            REQUIRE(ctl.bold == ctl.spec->font.bold);
        if (ctl.spec->kind == ControlKind::Option) {
            selected += ctl.checked;
            REQUIRE(ctl.checked == (k.selectedOption() == id));
        } else if (ctl.spec->kind != ControlKind::Check) {
            REQUIRE(!ctl.checked);
        }
    }
    REQUIRE(selected == 1);
    // The pen or the line colour in use is the selected option's.
    const int pen = roles[std::size_t(k.selectedOption())].pen;
    const int colour = roles[std::size_t(k.selectedOption())].colour;
    if (memo) {
        REQUIRE(pen >= 0);
        REQUIRE(st.memoColor == kPens[pen].color);
        REQUIRE(form->gamen().drawWidth() == kPens[pen].width);
    }
    if (line) {
        REQUIRE(colour >= 0);
        REQUIRE(st.lineColor == kLineColors[colour]);
    }
    // The eraser outline shows exactly while the eraser is chosen, at its width.
    const bool eraser = memo && pen >= 0 && kPens[pen].outline != 0;
    REQUIRE(o.shape().visible == eraser);
    if (eraser) REQUIRE(o.shape().width == kPens[pen].outline);

    // The grid shows as a whole.
    REQUIRE(isFlag(st.gridOn));
    REQUIRE(cv.Line2.size() == 26 && cv.Line3.size() == 33);
    for (window::LineId l : cv.Line2) REQUIRE(o.line(l).visible == (st.gridOn == 1));
    for (window::LineId l : cv.Line3) REQUIRE(o.line(l).visible == (st.gridOn == 1));

    // The angle panel's box goes with it.
    REQUIRE(st.angleShown == 0 || st.angleShown == 1);
    REQUIRE(k[k.Check2].checked == panel);

    // The values as the panel shows them, also while it is hidden.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string& t = k[k.Label5[i]].caption;
        REQUIRE(isCaption(t));
        REQUIRE(t == st.angleCaptions[i].c_str());
    }

    // The sides join the vertices, as the overlays hold coordinates.
    auto at = [](const window::LineOverlay& l, double x1, double y1, double x2, double y2) {
        auto f = [](double v) { return double(float(v)); };
        return same(l.x1, f(x1)) && same(l.y1, f(y1)) && same(l.x2, f(x2)) && same(l.y2, f(y2));
    };
    REQUIRE(at(o.line(cv.Line1[0]), st.A.x, st.A.y, st.B.x, st.B.y));
    REQUIRE(at(o.line(cv.Line1[1]), st.B.x, st.B.y, st.C.x, st.C.y));
    REQUIRE(at(o.line(cv.Line1[2]), st.C.x, st.C.y, st.D.x, st.D.y));
    REQUIRE(at(o.line(cv.Line1[3]), st.D.x, st.D.y, st.A.x, st.A.y));
    REQUIRE(st.B.x == 100 && st.B.y == 500 && st.C.x == 650 && st.C.y == 500);

    // A free slot's line is parked right of the canvas, but while it is
    // being stretched.
    for (std::size_t i = 0; i < 5; ++i) {
        const window::LineOverlay& l = o.line(cv.Line4[i]);
        REQUIRE(l.visible);
        if (k[k.Check1[i]].checked) continue;
        if (st.lineDragging == 1 && std::size_t(st.lineSlot) == i + 1) continue;
        REQUIRE(l.x1 == tools::LineTool::kParkedX && l.x2 == tools::LineTool::kParkedX);
    }

    // The name label shows its caption, and nothing while that is empty.
    const window::TextOverlay& name = o.text(cv.Label7);
    REQUIRE(name.visible == !name.caption.empty());

    // A print in progress waits for exactly one answer.
    REQUIRE(form->printCommand().isPrinting() == platform->open);
    REQUIRE(bool(platform->pending) == platform->open);

    const paint::Bitmap& b = form->gamen();
    REQUIRE(b.drawWidth() == 3 || b.drawWidth() == 6 || b.drawWidth() == 15 || b.drawWidth() == 25);
    REQUIRE(b.fillStyle() == paint::FillStyle::Transparent);
    checkBitmap(allRows);
    checkOverlayDamage();
    checkControlChanges();
}

// ---------------------------------------------------------------------------
// Playing the input.

std::string statsFile;
std::chrono::steady_clock::time_point started, lastStats;

// The totals of this process, for a run on many processes to add up:
// written now and then, and at the end.
void writeStats() {
    if (statsFile.empty()) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string tmp = statsFile + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fprintf(f, "inputs %llu events %llu resets %llu prints %llu seconds %.3f\n",
                     totals.inputs, totals.events, totals.resets, totals.prints, seconds);
        std::fclose(f);
        std::rename(tmp.c_str(), statsFile.c_str());
    }
}

// Runs one action and times it.
template <typename F>
void timed(const char* what, F&& act) {
    current = what;
    const auto t0 = std::chrono::steady_clock::now();
    act();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms > totals.slowestMs) {
        totals.slowestMs = ms;
        totals.slowest = what;
    }
    if (trace) fuzz::traceEvent(what, ms, lastX, lastY, s(), platform->open ? " printing" : "");
    if (ms > kEventLimitMs) violated("the event took more than 250 ms");
}

// One of the learner's actions from the input, checked after it.
template <typename F>
void event(const char* what, F&& act) {
    timed(what, act);
    ++totals.events;
    checkInvariants();
    if ((totals.events & 255) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastStats > std::chrono::seconds(2)) {
            lastStats = now;
            writeStats();
        }
    }
}

int buttonOf(std::uint8_t b) {
    static constexpr int kCommon[8] = {0, 1, 2, 4, 3, 1, 2, 8};
    static constexpr int kOdd[8] = {-1, INT_MIN, INT_MAX, 16, 255, 7, 5, 6};
    return b < 0xF8 ? kCommon[b % 8] : kOdd[b % 8];
}

// The pointer as a window system reports it: a finite float.
float coordinate(double v) {
    if (std::isnan(v)) return FLT_MAX;
    return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

double far(bool negative, std::uint8_t mantissa, std::uint8_t exponent) {
    const double v = (1 + mantissa / 16.0) * std::pow(10.0, exponent % 39);
    return negative ? -v : v;
}

struct Point {
    float x, y;
};

Point point(Reader& r) {
    static constexpr double kEdges[] = {
        0,       -0.001,   -0.5,     -1,         0.999,         801,
        801.999, 802,      625,      625.999,    626,           -1e6,
        1e6,     16777216, 16777217, 2147483647, -2147483648.0, 2147483648.0,
        1e9,     -1e9,     3.4e38,   -3.4e38,    1e-30,         50,
        -50,     FLT_MAX,  -FLT_MAX, FLT_MIN,    1e-45,         100,
        500,     650};
    constexpr int kEdgeCount = sizeof kEdges / sizeof kEdges[0];
    const WindowState& st = s();
    auto fraction = [](std::uint8_t f, double& x, double& y) {
        x += (f & 15) / 16.0;
        y += (f >> 4) / 16.0;
    };
    double x = 0, y = 0;
    const int kind = r.u8() % 8;
    switch (kind) {
        case 0:
        case 1: {
            const bool atA = kind == 0;
            const double vx = atA ? st.A.x : st.D.x, vy = atA ? st.A.y : double(st.D.y);
            x = r.s8();
            y = r.s8();
            if (std::isfinite(vx) && std::isfinite(vy)) x += vx, y += vy;
            fraction(r.u8(), x, y);
            break;
        }
        case 2: {
            const bool atB = r.u8() & 1;
            x = (atB ? st.B.x : st.C.x) + r.s8();
            y = (atB ? st.B.y : st.C.y) + r.s8();
            fraction(r.u8(), x, y);
            break;
        }
        case 3: {
            x = r.u16() % 900 - 49;
            y = r.u16() % 720 - 47;
            fraction(r.u8(), x, y);
            break;
        }
        case 4: {
            static constexpr double kSteps[8] = {0.25, 1, 1, 2, 5, 25, 100, 1e6};
            const int dx = r.s8(), dy = r.s8();
            const double step = kSteps[r.u8() % 8];
            x = lastX + dx * step;
            y = lastY + dy * step;
            break;
        }
        case 5: {
            const std::uint8_t signs = r.u8();
            const std::uint8_t mx = r.u8(), ex = r.u8(), my = r.u8(), ey = r.u8();
            x = far(signs & 1, mx, ex);
            y = far(signs & 2, my, ey);
            break;
        }
        case 6:
            x = r.f32();
            y = r.f32();
            break;
        default:
            x = kEdges[r.u8() % kEdgeCount];
            y = kEdges[r.u8() % kEdgeCount];
            break;
    }
    const Point p{coordinate(x), coordinate(y)};
    lastX = p.x;
    lastY = p.y;
    return p;
}

void press(int button, Point p, const char* what = "press") {
    event(what, [&] { form->MouseDown(button, p.x, p.y); });
    REQUIRE(s().lastX == double(p.x) && s().lastY == p.y);
}

void move(int button, Point p, const char* what = "move") {
    event(what, [&] { form->MouseMove(button, p.x, p.y); });
    REQUIRE(s().lastX == double(p.x) && s().lastY == p.y);
    // The eraser outline follows the pointer, centred on it.
    const window::ShapeOverlay& sh = form->overlays().shape();
    REQUIRE(same(sh.left, double(p.x - float(sh.width) / 2.0f)));
    REQUIRE(same(sh.top, double(p.y - float(sh.height) / 2.0f)));
}

void release(int button, Point p, const char* what = "release") {
    event(what, [&] { form->MouseUp(button, p.x, p.y); });
    // Any release ends a drag, a stroke and a stretch.
    REQUIRE(s().dragTarget == 0 && s().penDown == 0 && s().lineDragging == 0);
}

// The learner reaches only a control that shows and is enabled; the core's
// activate() takes any, so a shell must not pass on the others.
bool reachable(ControlId id) {
    const window::Control& ctl = c()[id];
    return ctl.visible && ctl.enabled;
}

const char* nameOf(ControlId id) {
    return c()[id].spec->name;
}

void activate(ControlId id) {
    if (!reachable(id)) return;
    const int prompts = platform->prompts;
    const bool busy = platform->open;
    event(nameOf(id), [id] { c().activate(id); });
    if (id == c().Command6 && busy) REQUIRE(platform->prompts == prompts);  // ignored meanwhile
}

void setChecked(ControlId id, bool v) {
    if (!reachable(id)) return;
    event("set value", [id, v] { c().userSetChecked(id, v); });
    const window::Control& ctl = c()[id];
    if (ctl.spec->kind == ControlKind::Check) REQUIRE(ctl.checked == v);
    if (ctl.spec->kind == ControlKind::Option && v) REQUIRE(c().selectedOption() == id);
}

std::vector<ControlId> liveControls;

// What the learner can see change: the figure, the tools' state and every
// control's tick, enabling and visibility; as bits, so a vertex gone to NaN
// compares equal to itself.
std::vector<std::uint64_t> fingerprint() {
    const WindowState& st = s();
    const std::vector<double> v = {
        double(st.A.x),          double(st.A.y),        double(st.D.x),
        double(st.D.y),          double(st.dragTarget), double(st.penDown),
        double(st.lineDragging), double(st.memoMode),   double(st.lineMode),
        double(st.gridOn),       double(st.angleShown), double(c().selectedOption())};
    std::vector<std::uint64_t> f = fuzz::asBits(v);
    for (std::size_t i = 0; i < c().size(); ++i) {
        const window::Control& k = c()[ControlId(i)];
        f.push_back(k.checked * 4 + k.enabled * 2 + k.visible);
    }
    return f;
}

void rawInput(int op, Reader& r, int count) {
    window::Input& in = form->input();
    if (op <= 7) {
        window::PointerEvent e;
        e.action = window::PointerAction(r.u8() % 4);
        e.id = r.u8() % 3;
        e.kind = window::PointerKind(r.u8() % 4);
        e.button = 1 << (r.u8() % 6);
        e.buttons = r.u8() & 63;
        const Point p = point(r);
        e.x = p.x;
        e.y = p.y;
        const bool asking = in.questionOpen();
        const auto before = fingerprint();
        event("raw pointer", [&] { in.pointer(e); });
        // Nothing on the canvas acts behind a question.
        if (asking) REQUIRE(fingerprint() == before);
    } else if (op <= 11) {
        const ControlId id = ControlId(r.u8() % count);
        const auto key = window::Key(r.u8() % 7);
        const bool down = r.u8() & 1, repeat = r.u8() & 1;
        const auto before = fingerprint();
        event("key", [&] {
            if (down)
                in.keyDown(id, key, repeat);
            else
                in.keyUp(id, key);
        });
        // A repeat, an arrow key or a key going down that is not Enter acts
        // on nothing.
        if (down && (repeat || key != window::Key::Enter)) REQUIRE(fingerprint() == before);
    } else if (op == 12) {
        event("question", [&] { in.questionOpened(); });
        // It ends any gesture, as a release would.
        REQUIRE(s().dragTarget == 0 && s().penDown == 0 && s().lineDragging == 0);
        REQUIRE(!in.hasPointer());
    } else if (op == 13) {
        event("answered", [&] { in.questionAnswered(); });
    } else {
        const ControlId id = ControlId(r.u8() % count);
        const bool value = op == 15 && (r.u8() & 1);
        const bool refused = !reachable(id) || in.questionOpen();
        const auto before = fingerprint();
        event(op == 14 ? "raw click" : "raw set value", [&] {
            if (op == 14)
                in.click(id);
            else
                in.setChecked(id, value);
        });
        if (refused) REQUIRE(fingerprint() == before);
    }
}

void print(Reader& r) {
    FuzzPlatform& pf = *platform;
    const unsigned hold = r.u8() & 15;
    const int len = r.u8();
    std::string name;
    if (len == 255) {
        std::string unit;
        for (int i = 0; i < 8; ++i) unit += char(r.u8());
        for (int i = 0; i < 1250; ++i) name += unit;
    } else {
        for (int i = 0; i < len && !r.done(); ++i) name += char(r.u8());
    }
    const PrintOutcome outcome = PrintOutcome(r.u8() % 7);
    pf.hold = hold;
    pf.name = name;
    pf.outcome = outcome;
    const window::Form1& f = *form;
    const std::string before = f.overlays().text(f.canvas().Label7).caption;
    const bool busy = pf.open;
    activate(c().Command6);
    if (busy) return;
    if (!(hold & FuzzPlatform::kName)) {
        const std::string& now = f.overlays().text(f.canvas().Label7).caption;
        REQUIRE(name.empty() ? now == before : now == commands::PrintCommand::labelText(name));
    }
}

// Back to the initial screen by the learner's own means, after every input,
// so the next one rarely depends on it: the dialog left open is cancelled
// and the printer gives its answer, the mouse is released, 初期画面, the
// boxes unticked, and 直線 on and off selects black again as after start-up.
// Checked as a whole, with every pixel.
void startOver() {
    FuzzPlatform& pf = *platform;
    window::Controls& k = c();
    auto step = [](const char* what, auto act) {
        timed(what, act);
        ++totals.resets;
    };
    pf.hold = 0;
    window::Input& in = form->input();
    while (in.questionOpen()) in.questionAnswered();
    for (int kind = 0; kind < 4; ++kind)
        for (int id = 0; id < 3; ++id)
            in.pointer({window::PointerAction::Cancel, id, window::PointerKind(kind), 0, 0, 0, 0});
    while (pf.pending) step("answer", [&pf] { pf.answerPending(); });
    REQUIRE(!pf.open);
    const Point p{float(lastX), float(lastY)};
    step("release", [p] { form->MouseUp(1, p.x, p.y); });
    step("初期画面", [&k] { k.activate(k.Command1); });
    if (k[k.Check2].checked) step("angle", [&k] { k.activate(k.Check2); });
    if (k[k.Check3].checked) step("nonClear", [&k] { k.activate(k.Check3); });
    if (k.selectedOption() != k.Option2[3]) {
        step("直線", [&k] { k.activate(k.Command5); });
        step("直線", [&k] { k.activate(k.Command5); });
    }
    current = "the start over";
    checkInvariants(true);
    const WindowState& st = s();
    REQUIRE(st.memoMode == 0 && st.lineMode == 0 && st.gridOn == 0 && st.angleShown == 0);
    REQUIRE(st.dragTarget == 0 && st.penDown == 0 && st.lineDragging == 0);
    REQUIRE(st.A.x == 600 && st.A.y == 150 && st.D.x == 550 && st.D.y == 350.0f);
    REQUIRE(k.selectedOption() == k.Option2[3] && st.lineColor == paint::kBlack);
    for (ControlId id : k.Check1) REQUIRE(!k[id].checked);
    REQUIRE(!k[k.Check3].checked);
    REQUIRE(form->gamen().drawWidth() == 3);
    // Until a print sets a background picture, 初期画面 brings back the
    // very image of start-up.
    if (!form->gamen().hasBackground())
        REQUIRE(std::memcmp(shownPixels.data(), initialPixels.data(),
                            initialPixels.size() * sizeof(paint::Index)) == 0);
    pf.name.clear();
    pf.outcome = PrintOutcome::Printed;
    lastX = 400;
    lastY = 300;
    ended = false;
}

void report() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr,
                 "core_fuzzer: %llu inputs, %llu events (%.0f/s; %llu more to start over), "
                 "%llu prints without a finding; slowest event %.3f ms (%s)\n",
                 totals.inputs, totals.events, seconds > 0 ? double(totals.events) / seconds : 0.0,
                 totals.resets, totals.prints, totals.slowestMs, totals.slowest);
    writeStats();
}

void snapshot() {
    const paint::Bitmap& b = form->gamen();
    form->gamen().takeDamage();
    shownPixels.assign(b.data(), b.data() + std::size_t(b.width()) * std::size_t(b.height()));
    window::Overlays& o = form->overlays();
    o.takeDamage();
    o.takeTextChanges();
    shownLines.clear();
    for (std::size_t i = 0; i < o.lineCount(); ++i) shownLines.push_back(o.line(window::LineId(i)));
    shownShape = o.shape();
    shownTexts.clear();
    for (std::size_t i = 0; i < o.textCount(); ++i) shownTexts.push_back(o.text(window::TextId(i)));
    c().takeChanges();
    shownControls.clear();
    for (std::size_t i = 0; i < c().size(); ++i) shownControls.push_back(c()[ControlId(i)]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trace = std::getenv("CORE_FUZZER_TRACE") != nullptr;
    everyPixel = trace || std::getenv("CORE_FUZZER_FULL") != nullptr;
    started = lastStats = std::chrono::steady_clock::now();
    // The runs libFuzzer makes to merge corpora replay inputs; only the
    // fuzzing is counted.
    bool merging = false;
    for (int i = 1; i < *argc; ++i)
        merging |= std::strncmp((*argv)[i], "-merge", 6) == 0 ||
                   std::strncmp((*argv)[i], "-minimize_crash", 15) == 0;
    if (const char* dir = std::getenv("CORE_FUZZER_STATS"); dir && !merging)
        statsFile = std::string(dir) + "/" + std::to_string(getpid()) + "-" +
                    std::to_string(std::chrono::system_clock::now().time_since_epoch().count());

    platform = new FuzzPlatform;
    form = new window::Form1(*platform);
    learnRoles();
    snapshot();
    initialPixels = shownPixels;
    current = "start-up";
    checkInvariants();
    window::Controls& k = c();
    for (std::size_t i = 0; i < k.size(); ++i) {
        const ControlId id = ControlId(i);
        if (k[id].spec->kind != ControlKind::Label && id != k.Command2) liveControls.push_back(id);
    }
    if (liveControls.size() != 28) std::abort();
    std::atexit(report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ++totals.inputs;
    Reader r{data, size};
    reader = &r;
    window::Controls& k = c();
    const int count = int(k.size());
    while (!r.done() && !ended) {
        const int byte = r.u8();
        if (byte >= 0xF0) {
            rawInput(byte - 0xF0, r, count);
            continue;
        }
        const int op = byte % 16;
        if (op <= 1) {
            const int b = buttonOf(r.u8());
            press(b, point(r));
        } else if (op <= 5) {
            const int b = buttonOf(r.u8());
            move(b, point(r));
        } else if (op <= 7) {
            const int b = buttonOf(r.u8());
            release(b, point(r));
        } else if (op == 8) {
            const int n = r.u8() % 16 + 1;
            const Point from = point(r), to = point(r);
            press(1, from, "stroke press");
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n;
                const Point p{coordinate(from.x + (double(to.x) - from.x) * t),
                              coordinate(from.y + (double(to.y) - from.y) * t)};
                move(1, p, "stroke move");
            }
            release(1, to, "stroke release");
        } else if (op == 9) {
            static constexpr double kSteps[8] = {0.25, 1, 1, 2, 5, 25, 100, 1e6};
            const int n = r.u8() % 64 + 1;
            const int b = buttonOf(r.u8());
            const int dx = r.s8(), dy = r.s8();
            const double step = kSteps[r.u8() % 8];
            for (int i = 0; i < n; ++i) {
                const Point p{coordinate(lastX + dx * step), coordinate(lastY + dy * step)};
                lastX = p.x;
                lastY = p.y;
                move(b, p, "path move");
            }
        } else if (op == 10) {
            activate(ControlId(r.u8() % count));
        } else if (op == 11) {
            activate(liveControls[r.u8() % liveControls.size()]);
        } else if (op == 12) {
            const ControlId id = ControlId(r.u8() % count);
            setChecked(id, r.u8() & 1);
        } else if (op == 13) {
            print(r);
        } else if (op == 14) {
            if (platform->pending) event("answer", [] { platform->answerPending(); });
        } else {
            move(0, point(r), "hover");
        }
    }
    reader = nullptr;
    startOver();
    return 0;
}
