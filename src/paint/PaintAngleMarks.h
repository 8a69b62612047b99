#pragma once

#include "geometry/Wedge.h"
#include "paint/Bitmap.h"

namespace paint {

// Paints a sector inside each angle of the wedge: blue at A, B and C, red at
// D. Each is a border fill inside a temporary black outline (the two sides
// and a circle of radius 30), which is then drawn again in white. Reads the
// direction fields and the captions of angles B and C that CalcAngles left.
// Leaves the draw width as it found it; the fill colour stays red.
void PaintAngleMarks(Bitmap& gamen, const geometry::Wedge& w);

// The seed of the fill at A or D: 10 pixels along the mid-direction of the
// two rays, rounded half to even.
struct Seed {
    int x, y;
};
Seed seedAtA(const geometry::Wedge& w);
Seed seedAtD(const geometry::Wedge& w);

}  // namespace paint
