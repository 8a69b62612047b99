// Reading a fuzzer's input: bytes past the end read as 0, so every input,
// however short, decodes into a whole session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

}  // namespace fuzz
