// The drag path runs on every mouse move: once warm it must not allocate,
// or long drags would stutter. Counted by replacing the global allocator
// for this test binary.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "paint/PaintAngleMarks.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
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

}  // namespace
