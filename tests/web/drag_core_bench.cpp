// One drag move's core, as the native DragCore benchmark times it: the
// bitmap cleared, the angles and the sectors of a figure whose A moves a
// little every time. Built natively and as WebAssembly from this one file,
// so tests/bench/wasm-drag-core.sh can set the two times side by side.
//
// usage: web_drag_core [MOVES-PER-ROUND [ROUNDS]]
// prints: "median_us M checksum C"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/Wedge.h"
#include "paint/Bitmap.h"
#include "paint/PaintAngleMarks.h"

namespace {

geometry::Wedge initialWedge() {
    geometry::Wedge w;
    w.A = {600, 150};
    w.B = {100, 500};
    w.C = {650, 500};
    w.D = {550, 350};
    geometry::CalcAngles(w);
    return w;
}

// Keeps the work observable: a sum over the pixels the sectors cover.
std::uint64_t checksum(const paint::Bitmap& b) {
    std::uint64_t sum = 0;
    for (int y = 0; y < b.height(); y += 7)
        for (int x = 0; x < b.width(); x += 3) sum = sum * 31 + b.pixel(x, y);
    return sum;
}

// One move, as the page makes one call into the core per pointer event. It
// is called through a pointer so that no compiler folds it into main: V8
// compiles a WebAssembly function with its optimising tier only when it is
// entered again, so a loop inside main would run in the baseline tier for
// the whole run, which no page does.
std::size_t dragMove(paint::Bitmap& b, geometry::Wedge& w, int k) {
    w.A = {570.0 + (k < 32 ? k : 63 - k), 150};
    b.clear();
    geometry::CalcAngles(w);
    paint::PaintAngleMarks(b, w);
    return b.takeDamage().size();
}
std::size_t (*volatile move)(paint::Bitmap&, geometry::Wedge&, int) = dragMove;

}  // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::atoi(argv[1]) : 640;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    if (moves < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: web_drag_core [MOVES-PER-ROUND [ROUNDS]]\n");
        return 2;
    }
    paint::Bitmap b(802, 626);
    geometry::Wedge w = initialWedge();
    std::uint64_t sum = 0;
    std::vector<double> perMove;
    int i = 0;
    // The first round warms the caches (and the engine's tiers) and is not counted.
    for (int r = 0; r <= rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int m = 0; m < moves; ++m) sum += move(b, w, i++ & 63);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        if (r > 0) perMove.push_back(us / moves);
        sum += checksum(b);
    }
    std::sort(perMove.begin(), perMove.end());
    std::printf("median_us %.3f checksum %llu\n", perMove[perMove.size() / 2],
                static_cast<unsigned long long>(sum));
    return 0;
}
