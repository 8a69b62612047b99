#include "paint/PaintAngleMarks.h"

#include <cmath>
#include <limits>

#include "geometry/PortableMath.h"

namespace paint {
namespace {

constexpr double kPi = 3.14;  // as everywhere in the program
constexpr int kRadius = 30;
constexpr double kSeedDistance = 10;

// Round half to even, saturating: a vertex far off the surface gives a seed
// off the bitmap, which the fill ignores.
int toPixel(double v) {
    const double r = std::nearbyint(v);
    if (!(r > -1e9)) return std::numeric_limits<int>::min() / 2;
    if (r > 1e9) return std::numeric_limits<int>::max() / 2;
    return int(r);
}

Seed seedAlong(double x, double y, double midDegrees) {
    const double r = midDegrees * kPi / 180;
    return {toPixel(x + kSeedDistance * geometry::portableCos(r)),
            toPixel(y - kSeedDistance * geometry::portableSin(r))};
}

// Every pixel of a circle of kRadius, and so everything its fill can reach.
Rect boxAround(double x, double y) {
    const int cx = toPixel(x), cy = toPixel(y);
    constexpr int reach = kRadius + 2;  // a pixel more than any rounding of the centre
    auto lo = [](int v) { return v > std::numeric_limits<int>::min() / 2 ? v - reach : v; };
    auto hi = [](int v) { return v < std::numeric_limits<int>::max() / 2 ? v + reach : v; };
    return Rect{lo(cx), lo(cy), hi(cx), hi(cy)};
}

void solidFill(Bitmap& b, Seed s) {
    b.setFillStyle(FillStyle::Solid);
    b.floodFill(s.x, s.y, kBlack);
    b.setFillStyle(FillStyle::Transparent);
}

}  // namespace

Seed seedAtA(const geometry::Wedge& w) {
    double m = (w.dirAB + w.dirAD) / 2;
    if (!(w.dirAB < w.dirAD)) m += 180;
    return seedAlong(w.A.x, w.A.y, m);
}

Seed seedAtD(const geometry::Wedge& w) {
    const double dirDC = w.dirDC;
    double m = (w.dirDA + dirDC) / 2;
    if (!(w.dirDA > dirDC)) m += 180;
    return seedAlong(w.D.x, double(w.D.y), m);
}

// Each vertex is the step list: outline the two sides and the circle in
// black, fill, then draw the circle and the two sides again in white. Drawn
// literally that is sixteen full-length sides per run; two facts make most of
// it unnecessary without changing a single pixel of the result:
// - A fill never leaves the disc of its circle (the circle is closed and
//   every seed lies inside it), so a black side matters only within the
//   circle's box. Outside the box, black then white is just white.
// - A side's second erase can change only pixels that something drew on
//   since its first erase, and everything in between stays inside the boxes
//   of the vertices painted in between.
void PaintAngleMarks(Bitmap& g, const geometry::Wedge& w) {
    const auto& A = w.A;
    const auto& B = w.B;
    const auto& C = w.C;
    const double Dx = w.D.x, Dy = w.D.y;
    const int savedWidth = g.drawWidth();
    g.setDrawWidth(1);
    const Rect boxA = boxAround(A.x, A.y), boxB = boxAround(B.x, B.y);
    const Rect boxC = boxAround(C.x, C.y), boxD = boxAround(Dx, Dy);
    const Rect everywhere{0, 0, g.width() - 1, g.height() - 1};

    // A: between sides AB and DA.
    g.thinLineWithin(A.x, A.y, B.x, B.y, kBlack, boxA);
    g.thinLineWithin(Dx, Dy, A.x, A.y, kBlack, boxA);
    g.circle(A.x, A.y, kRadius, kBlack);
    g.setFillColor(kBlue);
    solidFill(g, seedAtA(w));
    g.circle(A.x, A.y, kRadius, kWhite);
    g.thinLineWithin(A.x, A.y, B.x, B.y, kWhite, everywhere);
    g.thinLineWithin(Dx, Dy, A.x, A.y, kWhite, everywhere);

    // B: between sides AB and BC, only when the shown angle is above 1.
    g.thinLineWithin(A.x, A.y, B.x, B.y, kBlack, boxB);
    g.thinLineWithin(B.x, B.y, C.x, C.y, kBlack, boxB);
    g.circle(B.x, B.y, kRadius, kBlack);
    if (geometry::captionValue(w.angleCaptions[1]) > 1)
        solidFill(g, {toPixel(B.x + 28), toPixel(B.y - 1)});
    g.circle(B.x, B.y, kRadius, kWhite);
    g.thinLineWithin(A.x, A.y, B.x, B.y, kWhite, boxB);
    g.thinLineWithin(B.x, B.y, C.x, C.y, kWhite, everywhere);

    // C: between sides BC and CD.
    g.thinLineWithin(B.x, B.y, C.x, C.y, kBlack, boxC);
    g.thinLineWithin(C.x, C.y, Dx, Dy, kBlack, boxC);
    g.circle(C.x, C.y, kRadius, kBlack);
    if (geometry::captionValue(w.angleCaptions[2]) > 1)
        solidFill(g, {toPixel(C.x - 28), toPixel(C.y - 1)});
    g.circle(C.x, C.y, kRadius, kWhite);
    g.thinLineWithin(B.x, B.y, C.x, C.y, kWhite, boxC);
    g.thinLineWithin(C.x, C.y, Dx, Dy, kWhite, everywhere);

    // D: the notch between sides CD and DA, outside the figure.
    g.thinLineWithin(C.x, C.y, Dx, Dy, kBlack, boxD);
    g.thinLineWithin(Dx, Dy, A.x, A.y, kBlack, boxD);
    g.circle(Dx, Dy, kRadius, kBlack);
    g.setFillColor(kRed);
    solidFill(g, seedAtD(w));
    g.circle(Dx, Dy, kRadius, kWhite);
    g.thinLineWithin(C.x, C.y, Dx, Dy, kWhite, boxD);
    for (const Rect& since : {boxB, boxC, boxD}) g.thinLineWithin(Dx, Dy, A.x, A.y, kWhite, since);

    g.setDrawWidth(savedWidth);
}

}  // namespace paint
