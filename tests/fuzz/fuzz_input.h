// Reading a fuzzer's input: bytes past the end read as 0, so every input,
// however short, decodes into a whole session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "window/WindowState.h"

namespace fuzz {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    bool done() const { return n == 0; }
    std::uint8_t u8() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    int s8() { return std::int8_t(u8()); }
    int u16() {
        const int lo = u8();
        return lo | (u8() << 8);
    }
    float f32() {
        std::uint8_t b[4];
        for (auto& x : b) x = u8();
        float f;
        std::memcpy(&f, b, sizeof f);
        return f;
    }
};

// Values as their bits, so that a state compares equal to itself even where
// a vertex dragged past the float range has become NaN.
inline std::vector<std::uint64_t> asBits(const std::vector<double>& v) {
    std::vector<std::uint64_t> bits(v.size());
    std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
    return bits;
}

// One line of a replay's trace: the event, its time and the state after it.
inline void traceEvent(const char* what, double ms, double x, double y, const WindowState& st,
                       const char* more = "") {
    std::fprintf(stderr,
                 "%-14s %7.3f ms  pointer (%g, %g) A (%g, %g) D (%g, %g) memo %g line %g slot %g "
                 "drag %d grid %g panel %d%s\n",
                 what, ms, x, y, st.A.x, st.A.y, st.D.x, double(st.D.y), st.memoMode, st.lineMode,
                 st.lineSlot, st.dragTarget, st.gridOn, st.angleShown, more);
}

}  // namespace fuzz
