#include "paint/PaintAngleMarks.h"

#include <cmath>
#include <limits>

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
    return {toPixel(x + kSeedDistance * std::cos(r)), toPixel(y - kSeedDistance * std::sin(r))};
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

void PaintAngleMarks(Bitmap& g, const geometry::Wedge& w) {
    const auto& A = w.A;
    const auto& B = w.B;
    const auto& C = w.C;
    const double Dx = w.D.x, Dy = w.D.y;
    const int savedWidth = g.drawWidth();
    g.setDrawWidth(1);

    // A: between sides AB and DA.
    g.line(A.x, A.y, B.x, B.y, kBlack);
    g.line(Dx, Dy, A.x, A.y, kBlack);
    g.circle(A.x, A.y, kRadius, kBlack);
    g.setFillColor(kBlue);
    solidFill(g, seedAtA(w));
    g.circle(A.x, A.y, kRadius, kWhite);
    g.line(A.x, A.y, B.x, B.y, kWhite);
    g.line(Dx, Dy, A.x, A.y, kWhite);

    // B: between sides AB and BC, only when the shown angle is above 1.
    g.line(A.x, A.y, B.x, B.y, kBlack);
    g.line(B.x, B.y, C.x, C.y, kBlack);
    g.circle(B.x, B.y, kRadius, kBlack);
    if (geometry::captionValue(w.angleCaptions[1]) > 1)
        solidFill(g, {toPixel(B.x + 28), toPixel(B.y - 1)});
    g.circle(B.x, B.y, kRadius, kWhite);
    g.line(A.x, A.y, B.x, B.y, kWhite);
    g.line(B.x, B.y, C.x, C.y, kWhite);

    // C: between sides BC and CD.
    g.line(B.x, B.y, C.x, C.y, kBlack);
    g.line(C.x, C.y, Dx, Dy, kBlack);
    g.circle(C.x, C.y, kRadius, kBlack);
    if (geometry::captionValue(w.angleCaptions[2]) > 1)
        solidFill(g, {toPixel(C.x - 28), toPixel(C.y - 1)});
    g.circle(C.x, C.y, kRadius, kWhite);
    g.line(B.x, B.y, C.x, C.y, kWhite);
    g.line(C.x, C.y, Dx, Dy, kWhite);

    // D: the notch between sides CD and DA, outside the figure.
    g.line(C.x, C.y, Dx, Dy, kBlack);
    g.line(Dx, Dy, A.x, A.y, kBlack);
    g.circle(Dx, Dy, kRadius, kBlack);
    g.setFillColor(kRed);
    solidFill(g, seedAtD(w));
    g.circle(Dx, Dy, kRadius, kWhite);
    g.line(C.x, C.y, Dx, Dy, kWhite);
    g.line(Dx, Dy, A.x, A.y, kWhite);

    g.setDrawWidth(savedWidth);
}

}  // namespace paint
