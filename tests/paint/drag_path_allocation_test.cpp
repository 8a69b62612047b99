// The drag path runs on every mouse move: once warm it must not allocate,
// or long drags would stutter. Counted by replacing the global allocator
// for this test binary, which also weighs what the bitmap keeps.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "paint/PaintAngleMarks.h"
#include "support/quiet_platform.h"
#include "window/Form1.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<long long> bytesAllocated{0};
}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytesAllocated.fetch_add((long long)n, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Out of line: where g++ 12 inlines one beside an operator new it does not
// look into (at -Os), it takes the free() for a mismatch
// (-Wmismatched-new-delete).
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(DragPath, AllocatesNothingOnceWarm) {
    paint::Bitmap b(802, 626);
    geometry::Wedge w;
    w.A = {600, 150};
    w.B = {100, 500};
    w.C = {650, 500};
    w.D = {550, 350};
    auto move = [&](int i) {
        // A long drag of A and D across and beyond the surface, and strokes.
        w.A = {600 + 400 * std::sin(i * 0.01), 150 + 300 * std::sin(i * 0.017)};
        w.D = {550 + 200 * std::cos(i * 0.013), float(350 + 250 * std::sin(i * 0.011))};
        b.clear();
        geometry::CalcAngles(w);
        paint::PaintAngleMarks(b, w);
        b.setDrawWidth(25);
        b.line(w.A.x, w.A.y, w.D.x, w.D.y, paint::kWhite);
        b.setDrawWidth(3);
        b.takeDamage();
    };
    for (int i = 0; i < 2000; ++i) move(i);  // warm: buffers reach their size
    const long before = allocations.load();
    for (int i = 2000; i < 12000; ++i) move(i);
    EXPECT_EQ(allocations.load() - before, 0);
}

// The canvas is most of the program's own memory: a byte a pixel, its
// background picture (once a print sets one) a byte a pixel more, and the
// tiles' flags and the buffers kept for the drag path a small part beside
// them.
TEST(BitmapFootprint, AByteAPixelAndAnotherForTheBackground) {
    const double pixels = 802.0 * 626.0;
    const long long before = bytesAllocated.load();
    {
        paint::Bitmap b(802, 626);
        const long long own = bytesAllocated.load() - before;
        EXPECT_LE(own / pixels, 1.15) << own << " bytes";
        EXPECT_EQ(b.bytesPerLine(), 802);
        b.line(10, 10, 300, 200, paint::kRed);
        b.setBackgroundFromCurrent();
        const long long withBackground = bytesAllocated.load() - before;
        EXPECT_LE(withBackground / pixels, 2.2) << withBackground << " bytes";
        // A second print's background reuses the first one's memory.
        b.setBackgroundFromCurrent();
        EXPECT_EQ(bytesAllocated.load() - before, withBackground);
    }
}

using test_support::QuietPlatform;

// The whole window's drag, stroke and stretch, event by event, as a shell
// plays them and takes what changed after each.
TEST(DragPath, TheWindowAllocatesNothingOnceWarm) {
    QuietPlatform platform;
    window::Form1 form(platform);
    auto takeChanges = [&] {
        form.controls().takeChanges();
        form.overlays().takeTextChanges();
        form.overlays().takeDamage();
        form.gamen().takeDamage();
    };
    auto gesture = [&](int i) {
        const float x = float(600 + int(400 * std::sin(i * 0.01)));
        const float y = float(150 + int(300 * std::sin(i * 0.017)));
        form.MouseMove(1, x, y);
        takeChanges();
    };
    auto play = [&](int from, int to) {
        form.MouseDown(1, 600, 150);  // A
        for (int i = from; i < to; ++i) gesture(i);
        form.MouseUp(1, 0, 0);
        form.controls().activate(form.controls().Command3);  // memo pen on: a stroke
        form.controls().activate(form.controls().Option1[7]);
        form.MouseDown(1, 300, 300);
        for (int i = from; i < to; ++i) gesture(i);
        form.MouseUp(1, 0, 0);
        form.controls().activate(form.controls().Command1);  // 初期画面
        takeChanges();
    };
    play(0, 3000);  // warm: buffers reach their size
    const long before = allocations.load();
    play(3000, 13000);
    EXPECT_EQ(allocations.load() - before, 0);
}

// The same through the input every shell reports: raw pointer events,
// fractions and all, and clicks.
TEST(DragPath, TheRawInputAllocatesNothingOnceWarm) {
    QuietPlatform platform;
    window::Form1 form(platform);
    window::Input& in = form.input();
    using window::PointerAction;
    auto takeChanges = [&] {
        form.controls().takeChanges();
        form.overlays().takeTextChanges();
        form.overlays().takeDamage();
        form.gamen().takeDamage();
    };
    auto at = [&](PointerAction a, double x, double y) {
        const int button = a == PointerAction::Move ? 0 : window::kPrimary;
        in.pointer({a, 3, window::PointerKind::Touch, button,
                    a == PointerAction::Up ? 0 : window::kPrimary, x, y});
        takeChanges();
    };
    auto play = [&](int from, int to) {
        for (double x0 : {600.25, 300.5}) {  // A, then a stroke of the thick eraser
            at(PointerAction::Down, x0, x0 == 600.25 ? 150.75 : 300.5);
            for (int i = from; i < to; ++i)
                at(PointerAction::Move, 600 + 400 * std::sin(i * 0.01),
                   150 + 300 * std::sin(i * 0.017));
            at(PointerAction::Up, 10.5, 10.5);
            if (x0 == 600.25) {
                in.click(form.controls().Command3);
                in.click(form.controls().Option1[7]);
            }
        }
        in.click(form.controls().Command1);  // 初期画面
        takeChanges();
    };
    play(0, 3000);
    const long before = allocations.load();
    play(3000, 13000);
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
