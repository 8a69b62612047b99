// Event-sequence fuzzer for the whole window (libFuzzer, ASan, UBSan).
//
// One QApplication on the offscreen platform and one real DesktopWindow live for the
// whole run. Each input is decoded into a sequence of the learner's actions:
// mouse events straight onto the canvas surface, clicks on the buttons and
// boxes, and 印刷 with a name from the input. After every action the promises
// the handlers keep are checked; a broken one, or an action that takes more
// than a second, aborts, so libFuzzer reports the input.
//
// Printing answers through a PrintUi of this file (no dialogs); the print
// service is a loopback port nothing listens on, so every print ends in the
// no-printer message, and the answer decides what the PDF fallback does.
//
// Each input starts from the initial screen, reached by the learner's own
// means (初期画面 and the boxes); what only a print changes (the name, the
// background picture) carries over. `EVENT_FUZZER_TRACE=1 event_fuzzer FILE`
// replays one input and prints each event with the state after it.
//
// Input encoding (bytes past the end read as 0):
//   op % 16:  0 press, 1 double click   [button][held][point]
//             2-6 move                  [held][point]
//             7-8 release               [button][held][point]
//             9 stroke                  [n][point][point]: left press, n % 16 + 1 moves
//                                       along the segment, left release
//             10-11 command button      [i % 4]: 初期画面, メモ, 方眼, 直線
//             12 option button          [i % 16]: Option1(0..7), Option2(0..3), Option3(0..3)
//             13 check box              [i % 7]: Check1(0..4), angle, nonClear
//             14 印刷                    [len][name: len bytes of UTF-8; len 255: the next
//                                       8 bytes 1250 times][answer % 4]
//             15 hover                  [point]
//   op >= 0xF0, by op - 0xF0: the other raw input the window system sends
//             0-5 a key on a control    [i % 7][key % 6][bit 0: release, bit 1: a
//                                       repeat]: keys of Space, Return, the arrows on
//                                       初期画面, メモ, 方眼, 直線, angle, 黒, the thin red pen
//             6-10 a finger             [id % 2][press, move, release, cancel][point]
//             11-15 the pen             [press, move, release][bit 0: the eraser end,
//                                       bits 1-2: the tip, the barrel button, none][point]
//   button:   % 8 of none, left, right, middle, back, forward, left, right
//   held:     bits 0-3: left, right, middle, back (any combination, even one
//             no window system would send)
//   point:    [kind], then by kind % 8:
//             0 near A, 1 near D      [dx s8][dy s8][fraction]
//             2 near B or C           [which][dx s8][dy s8][fraction]
//             3 on or around the canvas [x u16][y u16][fraction]
//             4 from the last point   [dx s8][dy s8][step]: step of 1 to 10^6 pixels
//             5 far away              [signs][mantissa x][exponent x][mantissa y][exponent y]:
//                                     up to ±1.7e38
//             6 any float             [x f32][y f32]; non-finite ones become ±FLT_MAX
//             7 edge values           [ix][iy] from a table
//   fraction: low nibble x/16, high nibble y/16
//   answer:   0 no PDF, 1 PDF but the save dialog is cancelled, 2 a PDF into a
//             temporary folder, 3 a PDF into a missing folder, then no PDF

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QRadioButton>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTouchEvent>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/PrintCommand.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"
#include "fuzz_input.h"
#include "support/offline.h"
#include "support/print_wait.h"

namespace {

constexpr qint64 kEventLimitMs = 1000;

using fuzz::Reader;

// Answers the print prompt and the PDF offer as the input says.
class FuzzPrintUi : public PrintUi {
public:
    QString name;
    int answer = 0;
    QString file;
    int prompts = 0;
    QStringList offers;

    QString askName(QWidget*, const QString&, const QString&) override {
        ++prompts;
        return name;
    }
    // Only the first offer is taken, so a PDF that cannot be written ends.
    bool offerPdf(QWidget*, const QString& message) override {
        offers << message;
        return answer != 0 && offers.size() == 1;
    }
    void inform(QWidget*, const QString& message) override { told << message; }
    QString choosePdfFile(QWidget*, const QString&) override {
        return answer == 1 ? QString() : file;
    }
    QStringList told;
};

struct Totals {
    unsigned long long inputs = 0, events = 0, prints = 0;
    qint64 slowestMs = 0;
    const char* slowest = "";
} totals;

DesktopWindow* form = nullptr;
FuzzPrintUi* printUi = nullptr;
QTemporaryDir* pdfDir = nullptr;
const char* current = "";  // the action being checked, for the report
QPointF lastPoint(400, 300);
bool trace = false;  // EVENT_FUZZER_TRACE=1: each event and the state after it, on stderr

Controls& c() {
    return form->controls();
}
WindowState& s() {
    return form->state();
}

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "event_fuzzer: after event %llu (%s) of input %llu: %s\n", totals.events,
                 current, totals.inputs, what);
    std::fflush(stderr);
    __builtin_trap();
}

#define REQUIRE(cond)                 \
    do {                              \
        if (!(cond)) violated(#cond); \
    } while (0)

// Half a million pixels after every event: kept free of sanitizer checks and
// of libFuzzer's comparison tracing, which would make it the whole run.
__attribute__((no_sanitize("address", "undefined", "coverage"))) bool holdsBlack(
    const paint::Bitmap& b) {
    const paint::Index* p = b.data();
    const std::size_t n = std::size_t(b.width()) * std::size_t(b.height());
    const paint::Index black = paint::kBlack;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) any |= p[i] == black;
    return any;
}

bool isFlag(double v) {
    return v == 0 || v == 1;
}

void checkInvariants() {
    const WindowState& st = s();
    Controls& k = c();
    REQUIRE(isFlag(st.memoMode) && isFlag(st.lineMode));
    REQUIRE(!(st.memoMode == 1 && st.lineMode == 1));
    REQUIRE(isFlag(st.penDown) && isFlag(st.lineDragging));
    REQUIRE(st.dragTarget == 0 || st.dragTarget == 1 || st.dragTarget == 4);
    REQUIRE(st.lineSlot == std::floor(st.lineSlot) && st.lineSlot >= 0 && st.lineSlot <= 5);
    REQUIRE(st.lineMode == 0 || (st.lineSlot >= 1 && st.lineSlot <= 5));

    REQUIRE(isFlag(st.gridOn));
    REQUIRE(k.Line2.size() == 26 && k.Line3.size() == 33);
    for (const LineControl* l : k.Line2) REQUIRE(l->isVisible() == (st.gridOn == 1));
    for (const LineControl* l : k.Line3) REQUIRE(l->isVisible() == (st.gridOn == 1));
    REQUIRE(k.Command4->font().bold() == (st.gridOn == 1));

    REQUIRE(k.Command3->font().bold() == (st.memoMode == 1));
    REQUIRE(k.Command5->font().bold() == (st.lineMode == 1));
    for (const QRadioButton* o : k.Option1) REQUIRE(o->isEnabled() == (st.memoMode == 1));
    for (const QRadioButton* o : k.Option2) REQUIRE(o->isEnabled() == (st.lineMode == 1));
    int checked = 0;
    for (const QAbstractButton* b : k.options()) checked += b->isChecked();
    REQUIRE(k.options().size() == 16);
    REQUIRE(checked <= 1);
    // Only a chosen eraser shows its outline.
    REQUIRE(!k.Shape1->isVisible() || (st.memoMode == 1 && st.memoColor == paint::kWhite));

    const paint::Bitmap& b = k.gamen->bitmap();
    REQUIRE(b.drawWidth() == 3 || b.drawWidth() == 6 || b.drawWidth() == 15 || b.drawWidth() == 25);
    REQUIRE(!holdsBlack(b));

    REQUIRE(st.angleShown == 0 || st.angleShown == 1);
    REQUIRE(k.Check2->isChecked() == (st.angleShown == 1));
    for (int i = 0; i < 4; ++i) {
        REQUIRE(k.Label3[i]->isHidden() == (st.angleShown == 0));
        REQUIRE(k.Label5[i]->isHidden() == (st.angleShown == 0));
        REQUIRE(k.Label6[i]->isHidden() == (st.angleShown == 0));
        REQUIRE(k.Option3[i]->isHidden() == (st.angleShown == 0));
    }
}

// Runs one action with the repaint it causes, times it and checks the window.
template <typename F>
void event(const char* what, F&& act) {
    current = what;
    QElapsedTimer t;
    t.start();
    act();
    QCoreApplication::processEvents();
    const qint64 ms = t.elapsed();
    ++totals.events;
    if (ms > totals.slowestMs) {
        totals.slowestMs = ms;
        totals.slowest = what;
    }
    if (trace) fuzz::traceEvent(what, double(ms), lastPoint.x(), lastPoint.y(), s());
    if (ms > kEventLimitMs) violated("the event took more than a second");
    checkInvariants();
}

void sendMouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
    Surface* surface = c().gamen->surface();
    QMouseEvent e(type, p, surface->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
}

Qt::MouseButton buttonOf(std::uint8_t b) {
    static constexpr Qt::MouseButton kButtons[8] = {
        Qt::NoButton,   Qt::LeftButton,    Qt::RightButton, Qt::MiddleButton,
        Qt::BackButton, Qt::ForwardButton, Qt::LeftButton,  Qt::RightButton};
    return kButtons[b % 8];
}

Qt::MouseButtons heldOf(std::uint8_t b) {
    Qt::MouseButtons m;
    if (b & 1) m |= Qt::LeftButton;
    if (b & 2) m |= Qt::RightButton;
    if (b & 4) m |= Qt::MiddleButton;
    if (b & 8) m |= Qt::BackButton;
    return m;
}

QPointF fraction(std::uint8_t f) {
    return QPointF((f & 15) / 16.0, (f >> 4) / 16.0);
}

bool usable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

double far(bool negative, std::uint8_t mantissa, std::uint8_t exponent) {
    const double v = (1 + mantissa / 16.0) * std::pow(10.0, exponent % 38);
    return negative ? -v : v;
}

QPointF point(Reader& r) {
    static constexpr double kEdges[] = {0,          -0.001,        -0.5,         -1,       0.999,
                                        801,        801.999,       802,          625,      625.999,
                                        626,        -1e6,          1e6,          16777216, 16777217,
                                        2147483647, -2147483648.0, 2147483648.0, 1e9,      -1e9,
                                        3.4e38,     -3.4e38,       1e-30,        50,       -50};
    constexpr int kEdgeCount = sizeof kEdges / sizeof kEdges[0];
    const WindowState& st = s();
    QPointF p;
    const int kind = r.u8() % 8;
    switch (kind) {
        case 0:
        case 1: {
            const bool atA = kind == 0;
            const double vx = atA ? st.A.x : st.D.x, vy = atA ? st.A.y : double(st.D.y);
            const int dx = r.s8(), dy = r.s8();
            const QPointF f = fraction(r.u8());
            p = usable(vx, vy) ? QPointF(vx + dx, vy + dy) + f : QPointF(dx, dy) + f;
            break;
        }
        case 2: {
            const bool atB = r.u8() & 1;
            const double vx = atB ? st.B.x : st.C.x, vy = atB ? st.B.y : st.C.y;
            const int dx = r.s8(), dy = r.s8();
            p = QPointF(vx + dx, vy + dy) + fraction(r.u8());
            break;
        }
        case 3: {
            const int x = r.u16() % 900 - 49, y = r.u16() % 720 - 47;
            p = QPointF(x, y) + fraction(r.u8());
            break;
        }
        case 4: {
            static constexpr double kSteps[8] = {1, 1, 2, 5, 25, 100, 1000, 1e6};
            const int dx = r.s8(), dy = r.s8();
            const double step = kSteps[r.u8() % 8];
            p = lastPoint + QPointF(dx * step, dy * step);
            break;
        }
        case 5: {
            const std::uint8_t signs = r.u8();
            const std::uint8_t mx = r.u8(), ex = r.u8(), my = r.u8(), ey = r.u8();
            p = QPointF(far(signs & 1, mx, ex), far(signs & 2, my, ey));
            break;
        }
        case 6: {
            auto bounded = [](float v) {
                return std::isfinite(v) ? double(v) : (v < 0 ? -FLT_MAX : FLT_MAX);
            };
            const double x = bounded(r.f32());
            p = QPointF(x, bounded(r.f32()));
            break;
        }
        default: {
            const double x = kEdges[r.u8() % kEdgeCount];
            p = QPointF(x, kEdges[r.u8() % kEdgeCount]);
            break;
        }
    }
    lastPoint = p;
    return p;
}

// A click as the learner makes one: a hidden control cannot be reached, and
// a disabled one ignores the click by itself.
void userClick(QAbstractButton* b, const char* what) {
    if (b->isHidden()) return;
    event(what, [b] { b->click(); });
}

// What a key repeat must leave as it was; as bits, as a vertex may have
// gone to NaN.
std::vector<std::uint64_t> fingerprint() {
    const WindowState& st = s();
    std::vector<double> f = {double(st.A.x),     double(st.A.y),         double(st.D.x),
                             double(st.D.y),     double(st.memoMode),    double(st.lineMode),
                             double(st.gridOn),  double(st.angleShown),  double(st.dragTarget),
                             double(st.penDown), double(st.lineDragging)};
    for (QAbstractButton* b : c().options()) f.push_back(b->isChecked());
    return fuzz::asBits(f);
}

void keyEvent(Reader& r) {
    Controls& k = c();
    QAbstractButton* targets[7] = {k.Command1, k.Command3,   k.Command4,  k.Command5,
                                   k.Check2,   k.Option2[3], k.Option1[0]};
    static constexpr Qt::Key kKeys[6] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Left,
                                         Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down};
    QAbstractButton* target = targets[r.u8() % 7];
    const Qt::Key key = kKeys[r.u8() % 6];
    const int bits = r.u8();
    const bool release = bits & 1, repeat = bits & 2;
    if (target->isHidden() || !target->isEnabled()) return;  // never focused
    const auto before = fingerprint();
    event(repeat ? "repeated key" : "key", [&] {
        QKeyEvent e(release ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Space ? QStringLiteral(" ") : QString(), repeat);
        QApplication::sendEvent(target, &e);
    });
    // A held key acts once, when first pressed; an arrow key never.
    if (repeat || (key != Qt::Key_Space && key != Qt::Key_Return)) {
        if (fingerprint() != before) violated("a repeated key or an arrow key acted");
    }
}

QPointingDevice* touchScreen() {
    static QPointingDevice* const device =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

bool fingerDown[2] = {false, false};

void touchEvent(Reader& r) {
    const int id = r.u8() % 2;
    const int what = r.u8() % 4;
    const QPointF p = point(r);
    // A touch screen reports whole points on or near the screen.
    if (!usable(p.x(), p.y()) || std::fabs(p.x()) > 1e5 || std::fabs(p.y()) > 1e5) return;
    Surface* surface = c().gamen->surface();
    if (what == 3) {
        event("touch cancel", [&] {
            QTouchEvent cancel(QEvent::TouchCancel, touchScreen());
            QApplication::sendEvent(surface, &cancel);
        });
        fingerDown[0] = fingerDown[1] = false;
        return;
    }
    if ((what == 0) == fingerDown[id]) return;  // a finger goes down once, and moves while down
    event(what == 0   ? "finger down"
          : what == 1 ? "finger move"
                      : "finger up",
          [&] {
              auto touch = QTest::touchEvent(surface, touchScreen());
              if (fingerDown[1 - id]) touch.stationary(1 - id);
              const QPoint at = p.toPoint();
              if (what == 0) touch.press(id, at, surface);
              if (what == 1) touch.move(id, at, surface);
              if (what == 2) touch.release(id, at, surface);
          });
    fingerDown[id] = what != 2;
}

const QPointingDevice* penEnd(bool eraser) {
    static const QPointingDevice pen("fuzz pen", 4713, QInputDevice::DeviceType::Stylus,
                                     QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position, 1, 2);
    static const QPointingDevice rubber("fuzz pen", 4713, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Eraser,
                                        QInputDevice::Capability::Position, 1, 2);
    return eraser ? &rubber : &pen;
}

void sendPen(QEvent::Type type, bool eraser, QPointF p, Qt::MouseButton button,
             Qt::MouseButtons held) {
    Surface* surface = c().gamen->surface();
    QTabletEvent e(type, penEnd(eraser), p, surface->mapToGlobal(p), 0.5, 0, 0, 0, 0, 0,
                   Qt::NoModifier, button, held);
    QApplication::sendEvent(surface, &e);
}

void tabletEvent(Reader& r) {
    static constexpr QEvent::Type kTypes[3] = {QEvent::TabletPress, QEvent::TabletMove,
                                               QEvent::TabletRelease};
    static constexpr Qt::MouseButton kButtons[4] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                                    Qt::NoButton};
    const QEvent::Type type = kTypes[r.u8() % 3];
    const int bits = r.u8();
    const Qt::MouseButton button =
        type == QEvent::TabletMove ? Qt::NoButton : kButtons[(bits >> 1) & 3];
    const QPointF p = point(r);
    event(type == QEvent::TabletPress  ? "pen down"
          : type == QEvent::TabletMove ? "pen move"
                                       : "pen up",
          [&] {
              sendPen(type, bits & 1, p, button,
                      type == QEvent::TabletRelease ? Qt::NoButton : Qt::MouseButtons(button));
          });
}

void print(Reader& r) {
    const int len = r.u8();
    QByteArray bytes;
    if (len == 255) {
        QByteArray unit;
        for (int i = 0; i < 8; ++i) unit += char(r.u8());
        bytes = unit.repeated(1250);
    } else {
        for (int i = 0; i < len && !r.done(); ++i) bytes += char(r.u8());
    }
    FuzzPrintUi& ui = *printUi;
    ui.name = QString::fromUtf8(bytes);
    ui.answer = r.u8() % 4;
    ui.file = ui.answer == 3 ? pdfDir->filePath(QStringLiteral("missing/page.pdf"))
                             : pdfDir->filePath(QStringLiteral("page.pdf"));
    ui.prompts = 0;
    ui.offers.clear();
    ui.told.clear();
    QFile::remove(pdfDir->filePath(QStringLiteral("page.pdf")));
    const QString before = c().Label7->text();
    ++totals.prints;
    // The outcome comes from the thread that looks for the printer.
    event("印刷", [] {
        c().Command6->click();
        test_support::waitForPrint(form->printCommand(), int(kEventLimitMs));
    });

    REQUIRE(!form->printCommand().isPrinting());
    REQUIRE(ui.prompts == 1);
    REQUIRE(ui.told.isEmpty());
    if (ui.name.isEmpty()) {
        REQUIRE(c().Label7->text() == before);
        REQUIRE(ui.offers.isEmpty());
        return;
    }
    REQUIRE(c().Label7->text() ==
            QString::fromStdString(commands::PrintCommand::labelText(ui.name.toStdString())));
    REQUIRE(c().gamen->bitmap().hasBackground());
    REQUIRE(!ui.offers.isEmpty() &&
            ui.offers[0] == QString::fromStdString(commands::PrintCommand::noPrinterMessage()));
    if (ui.answer == 2) REQUIRE(QFileInfo(ui.file).size() > 0);
    if (ui.answer == 3)
        REQUIRE(ui.offers.size() == 2 &&
                ui.offers[1] == QString::fromStdString(commands::PrintCommand::pdfFailedMessage()));
    else
        REQUIRE(ui.offers.size() == 1);
}

void mouseEvent(std::uint8_t op, Reader& r) {
    if (op <= 1) {
        const Qt::MouseButton b = buttonOf(r.u8());
        const Qt::MouseButtons held = heldOf(r.u8());
        const QPointF p = point(r);
        event(op == 0 ? "press" : "double click", [&] {
            sendMouse(op == 0 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, p, b, held);
        });
    } else if (op <= 6) {
        const Qt::MouseButtons held = heldOf(r.u8());
        const QPointF p = point(r);
        event("move", [&] { sendMouse(QEvent::MouseMove, p, Qt::NoButton, held); });
    } else if (op <= 8) {
        const Qt::MouseButton b = buttonOf(r.u8());
        const Qt::MouseButtons held = heldOf(r.u8());
        const QPointF p = point(r);
        event("release", [&] { sendMouse(QEvent::MouseButtonRelease, p, b, held); });
    } else if (op == 9) {
        const int n = r.u8() % 16 + 1;
        const QPointF from = point(r), to = point(r);
        event("stroke press",
              [&] { sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton); });
        for (int i = 1; i <= n; ++i) {
            const QPointF p = from + (to - from) * (double(i) / n);
            event("stroke move",
                  [&] { sendMouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); });
        }
        event("stroke release",
              [&] { sendMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton); });
    } else {
        const QPointF p = point(r);
        event("hover", [&] { sendMouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); });
    }
}

// Back to the initial screen by the learner's own means, so an input rarely
// depends on the ones before it: release the mouse, end a memo stroke or a
// stretched line left open, untick the boxes, 初期画面.
void startOver() {
    Surface* surface = c().gamen->surface();
    QTouchEvent cancel(QEvent::TouchCancel, touchScreen());
    QApplication::sendEvent(surface, &cancel);
    fingerDown[0] = fingerDown[1] = false;
    for (bool eraser : {false, true})
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            sendPen(QEvent::TabletRelease, eraser, lastPoint, b, Qt::NoButton);
    sendMouse(QEvent::MouseButtonRelease, lastPoint, Qt::LeftButton, Qt::NoButton);
    c().Command1->click();
    if (s().penDown == 1) {
        c().Command3->click();
        sendMouse(QEvent::MouseButtonRelease, lastPoint, Qt::LeftButton, Qt::NoButton);
        c().Command3->click();
    }
    if (s().lineDragging == 1) {
        c().Command5->click();
        sendMouse(QEvent::MouseButtonRelease, lastPoint, Qt::LeftButton, Qt::NoButton);
        c().Command1->click();
    }
    if (c().Check2->isChecked()) c().Check2->click();
    if (c().Check3->isChecked()) c().Check3->click();
    QCoreApplication::processEvents();
    lastPoint = QPointF(400, 300);
    current = "start of the input";
    checkInvariants();
}

void report() {
    std::fprintf(stderr,
                 "event_fuzzer: %llu inputs, %llu events (%llu prints) without a finding; slowest "
                 "event %lld ms (%s)\n",
                 totals.inputs, totals.events, totals.prints,
                 static_cast<long long>(totals.slowestMs), totals.slowest);
}

}  // namespace

// Fontconfig keeps some of the patterns it builds when Qt first asks for a
// fallback face (a character no face has yet); not ours to fix, and not
// growing with the input.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    test_support::offscreenWithoutPrinter();
    trace = std::getenv("EVENT_FUZZER_TRACE") != nullptr;
    // Qt keeps a reference to argc; libFuzzer's own flags are not Qt's.
    static int argc = 1;
    static char name[] = "event_fuzzer";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // Qt converts large images on its pool's threads, which end after 30 s
    // idle; a thread ending while LeakSanitizer stops the process for a leak
    // check crashes the check. Kept, they never end.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    installFonts();
    pdfDir = new QTemporaryDir;
    if (!pdfDir->isValid()) std::abort();
    form = new DesktopWindow;
    form->show();
    auto ui = std::make_unique<FuzzPrintUi>();
    printUi = ui.get();
    form->platform().setUi(std::move(ui));
    QCoreApplication::processEvents();
    std::atexit(report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ++totals.inputs;
    startOver();
    Reader r{data, size};
    while (!r.done()) {
        const std::uint8_t byte = r.u8();
        if (byte >= 0xF0) {
            if (byte < 0xF6)
                keyEvent(r);
            else if (byte < 0xFB)
                touchEvent(r);
            else
                tabletEvent(r);
            continue;
        }
        const std::uint8_t op = byte % 16;
        Controls& k = c();
        if (op <= 9 || op == 15) {
            mouseEvent(op, r);
        } else if (op <= 11) {
            QPushButton* commands[4] = {k.Command1, k.Command3, k.Command4, k.Command5};
            static constexpr const char* kNames[4] = {"初期画面", "メモ", "方眼", "直線"};
            const int i = r.u8() % 4;
            userClick(commands[i], kNames[i]);
        } else if (op == 12) {
            const int i = r.u8() % 16;
            QRadioButton* o = i < 8 ? k.Option1[i] : i < 12 ? k.Option2[i - 8] : k.Option3[i - 12];
            userClick(o, i < 8 ? "pen" : i < 12 ? "line colour" : "example");
        } else if (op == 13) {
            const int i = r.u8() % 7;
            QCheckBox* b = i < 5 ? k.Check1[i] : i == 5 ? k.Check2 : k.Check3;
            userClick(b, i < 5 ? "slot box" : i == 5 ? "angle" : "nonClear");
        } else {
            print(r);
        }
    }
    return 0;
}
