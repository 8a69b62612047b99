// make bench: each figure beside its floor from the same run, so the ratio
// holds on a noisy machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"
#include "paint/PaintAngleMarks.h"
#include "support/quiet_platform.h"

namespace {

geometry::Wedge wedge(double ax, double ay, double dx, float dy) {
    geometry::Wedge w;
    w.A = {ax, ay};
    w.B = {100, 500};
    w.C = {650, 500};
    w.D = {dx, dy};
    geometry::CalcAngles(w);
    return w;
}

// ---- core

void CalcAngles(benchmark::State& st) {
    geometry::Wedge w = wedge(600, 150, 550, 350);
    int i = 0;
    for (auto _ : st) {
        w.A.x = 600 + (i++ & 31);
        geometry::CalcAngles(w);
        benchmark::DoNotOptimize(w.angleCaptions);
    }
}
BENCHMARK(CalcAngles);

void PaintAngleMarks_Initial(benchmark::State& st) {
    paint::Bitmap b(802, 626);
    const geometry::Wedge w = wedge(600, 150, 550, 350);
    for (auto _ : st) {
        paint::PaintAngleMarks(b, w);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(PaintAngleMarks_Initial);

void PaintAngleMarks_Example4(benchmark::State& st) {
    paint::Bitmap b(802, 626);
    const geometry::Wedge w = wedge(325, 114, 592, 339);
    for (auto _ : st) {
        paint::PaintAngleMarks(b, w);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(PaintAngleMarks_Example4);

// One drag move's core: the figure changes a little every time.
void DragCore(benchmark::State& st) {
    paint::Bitmap b(802, 626);
    geometry::Wedge w = wedge(600, 150, 550, 350);
    int i = 0;
    for (auto _ : st) {
        const int k = i++ & 63;
        w.A = {570.0 + (k < 32 ? k : 63 - k), 150};
        b.clear();
        geometry::CalcAngles(w);
        paint::PaintAngleMarks(b, w);
        b.takeDamage();
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(DragCore);

using test_support::QuietPlatform;

// One drag move into the core window: the event in, the bitmap and the lists
// of what changed ready for a shell (no toolkit).
void DragWindowCore(benchmark::State& st) {
    QuietPlatform platform;
    window::Form1 form(platform);
    form.MouseDown(1, 600, 150);
    int i = 0;
    for (auto _ : st) {
        const int k = i++ & 63;
        form.MouseMove(1, 570.0f + float(k < 32 ? k : 63 - k), 150);
        benchmark::DoNotOptimize(form.controls().takeChanges().size());
        benchmark::DoNotOptimize(form.overlays().takeTextChanges().size());
        benchmark::DoNotOptimize(form.overlays().takeDamage().size());
        benchmark::DoNotOptimize(form.gamen().takeDamage().size());
    }
}
BENCHMARK(DragWindowCore);

// Floor: what a naive clear costs, one fill of the whole bitmap.
void FullFill(benchmark::State& st) {
    std::vector<paint::Pixel> pixels(802 * 626);
    paint::Pixel c = 0xFFFFFFFF;
    for (auto _ : st) {
        std::fill(pixels.begin(), pixels.end(), c);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        c ^= 1;
    }
}
BENCHMARK(FullFill);

// The peer baseline: the same sectors the way a typical Qt program draws them.
void QPainterSectors(benchmark::State& st) {
    QImage image(802, 626, QImage::Format_RGB32);
    geometry::Wedge w = wedge(600, 150, 550, 350);
    int i = 0;
    for (auto _ : st) {
        const int k = i++ & 63;
        w.A = {570.0 + (k < 32 ? k : 63 - k), 150};
        geometry::CalcAngles(w);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        auto pie = [&](double x, double y, double from, double span, QColor c) {
            p.setBrush(c);
            p.drawPie(QRectF(x - 30, y - 30, 60, 60), int(from * 16), int(span * 16));
        };
        const double angA = std::fmod(w.dirAD - w.dirAB + 360, 360);
        pie(w.A.x, w.A.y, w.dirAB, angA, Qt::blue);
        pie(w.B.x, w.B.y, 0, w.dirBA, Qt::blue);
        pie(w.C.x, w.C.y, 180 - w.angC, w.angC, Qt::blue);
        pie(w.D.x, w.D.y, w.dirDC, std::fmod(w.dirDA - w.dirDC + 360, 360), Qt::red);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(QPainterSectors);

// ---- the real window, offscreen

DesktopWindow& window() {
    static DesktopWindow* form = [] {
        auto* f = new DesktopWindow;
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

// Paints what the handlers asked to repaint, synchronously, as the event
// loop would after the event.
void flushPaint() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A mouse move on the canvas through the handlers to the finished repaint.
void DragEndToEnd(benchmark::State& st) {
    DesktopWindow& f = window();
    f.InitScreen();
    Surface* s = f.controls().gamen->surface();
    send(s, QEvent::MouseButtonPress, {600, 150}, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : st) {
        const int k = i++ & 63;
        send(s, QEvent::MouseMove, {570.0 + (k < 32 ? k : 63 - k), 150}, Qt::NoButton,
             Qt::LeftButton);
        flushPaint();
    }
    send(s, QEvent::MouseButtonRelease, {600, 150}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(DragEndToEnd);

// Floor: a repaint of the same canvas with nothing changed.
void RepaintUnchanged(benchmark::State& st) {
    DesktopWindow& f = window();
    f.InitScreen();
    Surface* s = f.controls().gamen->surface();
    for (auto _ : st) {
        s->update();
        flushPaint();
    }
}
BENCHMARK(RepaintUnchanged);

// Presses at `from`, then 10,000 moves along `path`, each timed on its own
// from the event to the finished repaint: p50 and p99.
template <typename Path>
void timeMoves(benchmark::State& st, Surface* s, QPointF from, Path path) {
    std::vector<double> us;
    us.reserve(10000);
    for (auto _ : st) {
        us.clear();
        send(s, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 10000; ++i) {
            const QPointF at = path(i);
            const auto t0 = std::chrono::steady_clock::now();
            send(s, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            flushPaint();
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        send(s, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    }
    std::sort(us.begin(), us.end());
    st.counters["p50_us"] = us[us.size() / 2];
    st.counters["p99_us"] = us[us.size() * 99 / 100];
}

// A long drag of A around the figure.
void longDrag(benchmark::State& st, bool nonClear) {
    DesktopWindow& f = window();
    f.InitScreen();
    f.controls().Check3->setChecked(nonClear);
    timeMoves(st, f.controls().gamen->surface(), {600, 150}, [](int i) {
        const double t = i * 0.01;
        return QPointF(600 + 200 * std::sin(t), 150 + 120 * std::sin(1.7 * t));
    });
    f.controls().Check3->setChecked(false);
    f.InitScreen();
}
void LongDrag(benchmark::State& st) {
    longDrag(st, false);
}
void LongDragNonClear(benchmark::State& st) {
    longDrag(st, true);
}
BENCHMARK(LongDrag)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LongDragNonClear)->Iterations(1)->Unit(benchmark::kMillisecond);

// 10,000 segments with the thick eraser.
void EraserStroke(benchmark::State& st) {
    DesktopWindow& f = window();
    f.InitScreen();
    Controls& c = f.controls();
    c.Command3->click();
    c.Option1[7]->setChecked(true);
    timeMoves(st, c.gamen->surface(), {100, 100}, [](int i) {
        const double t = i * 0.013;
        return QPointF(400 + 350 * std::sin(t), 300 + 280 * std::sin(2.3 * t));
    });
    f.InitScreen();
}
BENCHMARK(EraserStroke)->Iterations(1)->Unit(benchmark::kMillisecond);

// Collects every run so the summary can set figures beside their floors.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // "LongDrag/iterations:1" is filed as "LongDrag".
            std::string name = r.benchmark_name();
            name = name.substr(0, name.find('/'));
            Result& res = results[name];
            res.ns = r.GetAdjustedRealTime() * multiplier(r.time_unit);
            for (const auto& [k, v] : r.counters) res.counters[k] = v;
        }
    }
    struct Result {
        double ns = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Result> results;

private:
    static double multiplier(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }
};

// The targets: about 1.5 times each ratio a quiet run measured (0.26, 0.27,
// 0.33, 1.50, 1.92, 1.95, 2.49). The canvas is repainted in bands of 32
// rows; one blit of the whole canvas, as it was, Qt spread over its thread
// pool, whose waits on a loaded machine made the bare repaint's wall time
// up to 1.6 times its CPU time, and the end-to-end ratio 0.55 of that.
constexpr double kDragCoreVsFill = 0.40;
constexpr double kWindowVsFill = 0.40;
constexpr double kDragCoreVsQPainter = 0.50;
constexpr double kEndToEndVsRepaint = 2.3;
constexpr double kLongDragTail = 2.9;
constexpr double kNonClearTail = 2.9;
constexpr double kEraserTail = 3.7;

bool printSummary(const SummaryReporter& r) {
    auto ns = [&](const char* n) {
        auto it = r.results.find(n);
        return it == r.results.end() ? 0.0 : it->second.ns;
    };
    auto counter = [&](const char* n, const char* k) {
        auto it = r.results.find(n);
        if (it == r.results.end()) return 0.0;
        auto c = it->second.counters.find(k);
        return c == it->second.counters.end() ? 0.0 : c->second;
    };
    // Each target is about 1.5 times the ratio of a quiet run (README), room
    // for a loaded machine; a ratio above it fails the run.
    std::printf("\n%-34s %12s %12s %8s %8s\n", "figure", "value", "floor", "ratio", "target");
    bool ok = true;
    auto row = [&ok](const char* what, double v, double floor, const char* unit, double target) {
        const double ratio = floor > 0 ? v / floor : 0.0;
        const bool good = floor > 0 && ratio <= target;
        ok = ok && good;
        std::printf("%-34s %9.2f %-2s %9.2f %-2s %8.2f %5s%.2f %s\n", what, v, unit, floor, unit,
                    ratio, "<= ", target, good ? "pass" : "FAIL");
    };
    row("drag core vs full fill", ns("DragCore") / 1e3, ns("FullFill") / 1e3, "us",
        kDragCoreVsFill);
    row("core window drag vs full fill", ns("DragWindowCore") / 1e3, ns("FullFill") / 1e3, "us",
        kWindowVsFill);
    row("drag core vs QPainter sectors", ns("DragCore") / 1e3, ns("QPainterSectors") / 1e3, "us",
        kDragCoreVsQPainter);
    row("drag end to end vs bare repaint", ns("DragEndToEnd") / 1e3, ns("RepaintUnchanged") / 1e3,
        "us", kEndToEndVsRepaint);
    row("long drag p99 vs p50", counter("LongDrag", "p99_us"), counter("LongDrag", "p50_us"), "us",
        kLongDragTail);
    row("long drag nonClear p99 vs p50", counter("LongDragNonClear", "p99_us"),
        counter("LongDragNonClear", "p50_us"), "us", kNonClearTail);
    row("eraser stroke p99 vs p50", counter("EraserStroke", "p99_us"),
        counter("EraserStroke", "p50_us"), "us", kEraserTail);
    std::printf("%-34s %9.2f us\n", "CalcAngles", ns("CalcAngles") / 1e3);
    std::printf("%-34s %9.2f us\n", "PaintAngleMarks, initial figure",
                ns("PaintAngleMarks_Initial") / 1e3);
    std::printf("%-34s %9.2f us\n", "PaintAngleMarks, Example4",
                ns("PaintAngleMarks_Example4") / 1e3);
    std::printf("bench: %s\n",
                ok ? "every figure within its target" : "a figure missed its target");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    installFonts();
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = printSummary(reporter);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
