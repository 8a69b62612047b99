#pragma once

// How many pixels two bitmaps of one size differ in.

#include "paint/Bitmap.h"

namespace test_support {

inline int differingPixels(const paint::Bitmap& a, const paint::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace test_support
