// Soak: one window, one process, a long scripted session of the learner's
// actions (drags of A and D, memo strokes with every pen, straight lines
// until the slots run out, the angle panel and its examples, resets, the
// grid, right clicks, the odd print to no printer), with the resident memory
// after the first ten thousand events and at the end.
//
// usage: kusabi_soak [--events N] [--max-growth-kb K] [--report-every M]
// Exit status 1 when the memory grew by more than K kB between the two
// readings, or when the window stopped doing what the script expects.
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"
#include "desktop/Memory.h"
#include "support/offline.h"
#include "support/print_wait.h"

namespace {

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The learner's answers: a name, then no PDF.
class NoPdfUi : public PrintUi {
public:
    QString askName(QWidget*, const QString&, const QString&) override {
        return QStringLiteral("山田 花子");
    }
    bool offerPdf(QWidget*, const QString&) override { return false; }
    void inform(QWidget*, const QString&) override {}
    QString choosePdfFile(QWidget*, const QString&) override { return {}; }
};

class Session {
public:
    Session(DesktopWindow& form, long events, long reportEvery)
        : f_(form), limit_(events), reportEvery_(reportEvery) {}

    // Runs scenes until the event budget is spent.
    void run() {
        while (events_ < limit_) {
            switch (pick(0, 11)) {
                case 0:
                case 1:
                case 2:
                    dragVertex(true);
                    break;
                case 3:
                case 4:
                    dragVertex(false);
                    break;
                case 5:
                case 6:
                    memo();
                    break;
                case 7:
                    lines();
                    break;
                case 8:
                    examples();
                    break;
                case 9:
                    click(c().Command4);
                    break;  // grid
                case 10:
                    pressRelease(Qt::RightButton, canvasPoint());
                    break;
                default:
                    if (pick(0, 3) == 0)
                        click(c().Check3);  // nonClear
                    else
                        click(c().Command1);  // 初期画面
            }
            // Two prints in the warm-up, so what printing sets up once is
            // in both readings.
            if (events_ >= nextPrint_) {
                nextPrint_ += nextPrint_ < 6000 ? 4000 : 100000;
                click(c().Command6);
                if (!test_support::waitForPrint(f_.printCommand())) fail("the print did not end");
                if (!c().Label7->text().endsWith(QStringLiteral("山田 花子")))
                    fail("the print did not show the name");
            }
        }
    }

    long events() const { return events_; }
    long residentAfterWarmUp() const { return warmKb_; }

private:
    Controls& c() { return f_.controls(); }
    WindowState& s() { return f_.state(); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "kusabi_soak: FAIL after %ld events: %s\n", events_, what);
        std::exit(1);
    }

    // Every event lets the window repaint, as the event loop would.
    void counted() {
        QCoreApplication::processEvents();
        if (++events_ == kWarmUp) warmKb_ = residentKb();
        if (reportEvery_ > 0 && events_ % reportEvery_ == 0)
            std::printf("kusabi_soak: %ld events, resident %ld kB\n", events_, residentKb());
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
        Surface* surface = c().gamen->surface();
        QMouseEvent e(type, p, surface->mapToGlobal(p), b, held, Qt::NoModifier);
        QApplication::sendEvent(surface, &e);
        counted();
    }
    void click(QAbstractButton* b) {
        b->click();
        counted();
    }
    QPointF canvasPoint() { return QPointF(pick(0, 801), pick(0, 625)); }
    void pressRelease(Qt::MouseButton b, QPointF p) {
        mouse(QEvent::MouseButtonPress, p, b, b);
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    // A left-button path of random steps that stays on the canvas.
    QPointF stroke(QPointF p, int moves) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < moves; ++i) {
            p += QPointF(pick(-12, 12), pick(-12, 12));
            p = QPointF(qBound(0.0, p.x(), 801.0), qBound(0.0, p.y(), 625.0));
            mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        return p;
    }

    void dragVertex(bool a) {
        const QPointF at = a ? QPointF(s().A.x, s().A.y) : QPointF(s().D.x, double(s().D.y));
        if (!QRectF(0, 0, 802, 626).contains(at)) {
            click(c().Command1);  // dragged off the canvas: back to the start
            return;
        }
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        if (s().dragTarget == 0) fail("a press on a vertex grabbed nothing");
        const int moves = pick(10, 60);
        QPointF p = at;
        for (int i = 0; i < moves; ++i) {
            p += QPointF(pick(-6, 6), pick(-6, 6));
            mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }

    void memo() {
        click(c().Command3);
        if (s().memoMode != 1) fail("メモ did not switch the pen on");
        const int strokes = pick(1, 3);
        for (int i = 0; i < strokes; ++i) {
            click(c().Option1[pick(0, 7)]);
            stroke(canvasPoint(), pick(10, 40));
        }
        click(c().Command3);
    }

    void lines() {
        click(c().Command5);
        while (s().lineMode == 1) {
            click(c().Option2[pick(0, 3)]);
            const QPointF from = canvasPoint();
            mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            for (int i = 0; i < 5; ++i)
                mouse(QEvent::MouseMove, from + QPointF(20 * i, 10 * i), Qt::NoButton,
                      Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, from + QPointF(100, 50), Qt::LeftButton,
                  Qt::NoButton);
        }
        const int freed = pick(1, 3);
        for (int i = 0; i < freed; ++i) {
            QCheckBox* box = c().Check1[pick(0, 4)];
            if (box->isChecked()) click(box);
        }
    }

    void examples() {
        if (!c().Check2->isChecked()) click(c().Check2);
        click(c().Option3[pick(0, 3)]);
        if (pick(0, 1)) dragVertex(pick(0, 1));
        if (pick(0, 1)) click(c().Check2);
    }

    static constexpr long kWarmUp = 10000;
    DesktopWindow& f_;
    long limit_;
    long reportEvery_;
    long events_ = 0;
    long warmKb_ = 0;
    long nextPrint_ = 2000;
    std::mt19937 rng_{20240601};
};

}  // namespace

// Under LeakSanitizer: fontconfig keeps some of the patterns it builds when
// Qt first asks for a fallback face; not ours, and not growing.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    long events = 1000000, maxGrowthKb = -1, reportEvery = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--events"))
            events = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-growth-kb"))
            maxGrowthKb = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--report-every"))
            reportEvery = std::atol(argv[i + 1]);
    }
    test_support::offscreenWithoutPrinter();
    keepLargeBuffersOutOfTheHeap();  // as the program's main() does
    QApplication app(argc, argv);
    installFonts();
    DesktopWindow form;
    form.platform().setUi(std::make_unique<NoPdfUi>());
    form.show();
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    Session session(form, events, reportEvery);
    session.run();
    const long endKb = residentKb();
    const long warmKb = session.residentAfterWarmUp();
    std::printf("kusabi_soak: %ld events in %.1f s; resident memory ", session.events(),
                t.elapsed() / 1000.0);
    if (warmKb > 0)
        std::printf("%ld kB after 10000 events, %ld kB at the end (%+ld kB)\n", warmKb, endKb,
                    endKb - warmKb);
    else
        std::printf("%ld kB at the end\n", endKb);
    if (maxGrowthKb >= 0 && warmKb > 0 && endKb - warmKb > maxGrowthKb) {
        std::printf("kusabi_soak: FAIL: grew by more than %ld kB\n", maxGrowthKb);
        return 1;
    }
    return 0;
}
