// What the canvas really repaints. A test that looks at the screen through
// grab() repaints everything first and so cannot see a region that was
// never repainted; here the canvas's paint events are recorded instead, and
// every overlay that moved, changed or showed must be repainted where it was
// and where it is, and every bitmap pixel that changed where it changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "support/canvas_mouse.h"

namespace {

constexpr int kW = Canvas::kWidth, kH = Canvas::kHeight;

// Collects the region of every paint event of the surface and of the
// widgets on it, in canvas pixels.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(Surface* s) : surface_(s) {
        s->installEventFilter(this);
        for (QWidget* w : s->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    QRegion region;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(o);
            const QRegion r = static_cast<QPaintEvent*>(e)->region();
            region += w == surface_ ? r : r.translated(w->mapTo(surface_, QPoint(0, 0)));
        }
        return false;
    }

private:
    Surface* surface_;
};

// The canvas pixels an overlay covers, as a key that changes whenever its
// pixels may change, and sample points of what it covers.
struct Footprint {
    std::string key;
    std::vector<QPoint> points;
    // A moved label is a widget of its own: Qt copies its pixels to the new
    // place instead of repainting them, so only the place it left must be
    // repainted.
    bool copiedWhenMoved = false;
};

void addPoint(std::vector<QPoint>& v, double x, double y) {
    const int px = int(std::floor(x)), py = int(std::floor(y));
    if (px >= 0 && py >= 0 && px < kW && py < kH) v.emplace_back(px, py);
}

Footprint lineFootprint(const LineControl& l) {
    Footprint f;
    f.key = QStringLiteral("%1 %2 %3 %4 %5 %6")
                .arg(l.x1())
                .arg(l.y1())
                .arg(l.x2())
                .arg(l.y2())
                .arg(l.color().name())
                .arg(l.isVisible())
                .toStdString();
    if (!l.isVisible()) return f;
    const double dx = l.x2() - l.x1(), dy = l.y2() - l.y1();
    const double len = std::hypot(dx, dy);
    const double reach = (l.width() - 1) / 2.0;  // across, each side of the centre
    const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
    // Samples along the part that can show: far end points are clipped first.
    const int steps = int(std::min(len, 4000.0) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double x = l.x1() + t * dx, y = l.y1() + t * dy;
        if (x < -8 || y < -8 || x > kW + 8 || y > kH + 8) continue;
        for (double o : {-reach, 0.0, reach}) addPoint(f.points, x + o * nx, y + o * ny);
    }
    return f;
}

Footprint widgetFootprint(const QWidget& w) {
    Footprint f;
    const QRect g = w.geometry();
    f.key = QStringLiteral("%1,%2 %3x%4 %5 %6")
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height())
                .arg(w.isVisible())
                .arg(qobject_cast<const QLabel*>(&w) ? qobject_cast<const QLabel*>(&w)->text()
                                                     : QString())
                .toStdString();
    f.copiedWhenMoved = true;
    if (!w.isVisible()) return f;
    for (int y = g.top(); y <= g.bottom(); ++y)
        for (int x = g.left(); x <= g.right(); ++x) addPoint(f.points, x + 0.5, y + 0.5);
    return f;
}

Footprint shapeFootprint(const ShapeControl& s) {
    Footprint f;
    f.key = QStringLiteral("%1 %2 %3 %4 %5")
                .arg(s.left())
                .arg(s.top())
                .arg(s.width())
                .arg(s.height())
                .arg(s.isVisible())
                .toStdString();
    if (!s.isVisible()) return f;
    const double d = std::min(s.width(), s.height());
    const double cx = s.left() + s.width() / 2.0, cy = s.top() + s.height() / 2.0;
    for (int i = 0; i < 64; ++i) {
        const double a = i * 2 * 3.141592653589793 / 64;
        addPoint(f.points, cx + (d / 2 - 0.5) * std::cos(a), cy + (d / 2 - 0.5) * std::sin(a));
    }
    return f;
}

std::map<std::string, Footprint> overlays(Controls& c) {
    std::map<std::string, Footprint> m;
    auto lines = [&](const char* name, const auto& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            m[name + std::to_string(i)] = lineFootprint(*v[i]);
    };
    lines("Line1_", c.Line1);
    lines("Line4_", c.Line4);
    lines("Line2_", c.Line2);
    lines("Line3_", c.Line3);
    for (int i = 0; i < 4; ++i) m["Label2_" + std::to_string(i)] = widgetFootprint(*c.Label2[i]);
    m["Label7"] = widgetFootprint(*c.Label7);
    m["Shape1"] = shapeFootprint(*c.Shape1);
    return m;
}

class RepaintTest : public testing::Test {
public:
    void SetUp() override {
        form = std::make_unique<DesktopWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        settle();
        recorder = std::make_unique<PaintRecorder>(surface());
        mouse = std::make_unique<test_support::CanvasMouse>([this] { return surface(); });
    }
    void TearDown() override { mouse.reset(); }

    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }
    static void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    void press(QPoint p) { mouse->press(p); }
    void release(QPoint p) { mouse->release(p); }
    void moveTo(QPoint p) { mouse->move(p); }

    // Runs one step and checks what the screen got of it.
    void step(const std::string& what, const std::function<void()>& act) {
        SCOPED_TRACE(what);
        const auto before = overlays(c());
        const paint::Bitmap bitmapBefore = c().gamen->bitmap();
        recorder->region = QRegion();
        act();
        settle();
        const auto after = overlays(c());
        // What the labels on the canvas cover is theirs to show: the canvas
        // need not repaint under them.
        QRegion painted = recorder->region;
        for (QWidget* w : surface()->findChildren<QWidget*>())
            if (w->isVisible()) painted += w->geometry();

        int missing = 0;
        std::string firstMissing;
        auto need = [&](const std::string& name, const char* when, const std::vector<QPoint>& pts) {
            for (const QPoint& p : pts)
                if (!painted.contains(p)) {
                    if (missing++ == 0)
                        firstMissing = name + " " + when + " at " + std::to_string(p.x()) + "," +
                                       std::to_string(p.y());
                }
        };
        for (const auto& [name, was] : before) {
            const Footprint& now = after.at(name);
            if (was.key == now.key) continue;
            ++changes;
            need(name, "before", was.points);
            if (!now.copiedWhenMoved || was.points.empty()) need(name, "after", now.points);
        }
        const paint::Bitmap& b = c().gamen->bitmap();
        std::vector<QPoint> pixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (b.pixel(x, y) != bitmapBefore.pixel(x, y)) pixels.emplace_back(x, y);
        changes += int(pixels.size());
        need("bitmap", "changed", pixels);
        EXPECT_EQ(missing, 0) << "not repainted: " << firstMissing;

        // The canvas repaints what changed, not all of it: else this test
        // would pass whatever the canvas forgot.
        long area = 0;
        for (const QRect& r : recorder->region.intersected(QRect(0, 0, kW, kH)))
            area += long(r.width()) * r.height();
        EXPECT_LT(area, long(kW) * kH * 3 / 4) << "repainted " << area << " of " << kW * kH;
    }

    std::unique_ptr<DesktopWindow> form;
    std::unique_ptr<PaintRecorder> recorder;
    std::unique_ptr<test_support::CanvasMouse> mouse;
    int changes = 0;  // overlays and pixels that the steps changed
};

struct Scenario {
    const char* name;
    std::function<void(RepaintTest&)> run;
};
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class Repaints : public RepaintTest, public testing::WithParamInterface<Scenario> {};

TEST_P(Repaints, CoverWhatChanged) {
    GetParam().run(*this);
    EXPECT_GT(changes, 0) << "the steps changed nothing: they test nothing";
}

// A drag of a few steps from `from`, each step checked on its own.
void dragSteps(RepaintTest& t, QPoint from, QPoint by, int steps) {
    t.step("press", [&] { t.press(from); });
    for (int i = 1; i <= steps; ++i)
        t.step("move " + std::to_string(i), [&] { t.moveTo(from + by * i); });
    t.step("release", [&] { t.release(from + by * steps); });
}

const Scenario kScenarios[] = {
    {"DragA",
     [](RepaintTest& t) {
         dragSteps(t, {600, 150}, {25, 15}, 3);
     }},
    {"DragD",
     [](RepaintTest& t) {
         dragSteps(t, {550, 350}, {-30, 20}, 3);
     }},
    {"DragAFarOffAndBack",
     [](RepaintTest& t) {
         t.step("press", [&] { t.press({600, 150}); });
         t.step("far off", [&] { t.moveTo({5000, -3000}); });
         t.step("back", [&] { t.moveTo({620, 170}); });
     }},
    {"StretchLine",
     [](RepaintTest& t) {
         t.step("line tool on", [&] { t.c().Command5->click(); });
         t.step("press", [&] { t.press({100, 100}); });
         // Each stretch turns the line, so the old one is not inside the new.
         for (const QPoint p : {QPoint(300, 150), QPoint(150, 300), QPoint(320, 330)})
             t.step("stretch", [&] { t.moveTo(p); });
         t.step("release", [&] { t.release({320, 330}); });
     }},
    {"MemoStroke",
     [](RepaintTest& t) {
         t.step("memo on", [&] { t.c().Command3->click(); });
         dragSteps(t, {200, 300}, {40, 10}, 3);
     }},
    {"EraserOutlineFollows",
     [](RepaintTest& t) {
         t.step("memo on", [&] { t.c().Command3->click(); });
         t.step("thick eraser", [&] { t.c().Option1[7]->click(); });
         for (int i = 1; i <= 3; ++i)
             t.step("hover", [&] { t.moveTo({300 + 30 * i, 200 + 12 * i}); });
         dragSteps(t, {420, 250}, {15, 5}, 2);
         t.step("thin pen", [&] { t.c().Option1[1]->click(); });
     }},
    {"GridOnAndOff",
     [](RepaintTest& t) {
         t.step("grid on", [&] { t.c().Command4->click(); });
         t.step("grid off", [&] { t.c().Command4->click(); });
     }},
    {"ExampleThenReset",
     [](RepaintTest& t) {
         t.step("panel", [&] { t.c().Check2->click(); });
         t.step("example 4", [&] { t.c().Option3[3]->click(); });
         t.step("reset", [&] { t.c().Command1->click(); });
     }},
    {"LineRemovedByItsBox",
     [](RepaintTest& t) {
         t.step("line tool on", [&] { t.c().Command5->click(); });
         dragSteps(t, {100, 400}, {100, -50}, 2);
         t.step("untick", [&] { t.c().Check1[0]->click(); });
     }},
    {"RightPressClearsStrokes",
     [](RepaintTest& t) {
         t.step("memo on", [&] { t.c().Command3->click(); });
         dragSteps(t, {150, 200}, {50, 30}, 2);
         t.step("right press", [&] {
             QTest::mousePress(t.c().gamen->surface(), Qt::RightButton, {}, QPoint(400, 400));
             QTest::mouseRelease(t.c().gamen->surface(), Qt::RightButton, {}, QPoint(400, 400));
         });
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, Repaints, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
