#include <cmath>

#include "geometry/PortableMath.h"
#include "geometry/Wedge.h"

namespace geometry {
namespace {

// The program takes pi as 3.14 in every conversion; the displayed values
// (Example2's 150, for one) depend on it.
constexpr double kPi = 3.14;

// The same bits on every platform, so the captions and the sectors are too.
double deg(double q) {
    return portableAtan(q) * 180.0 / kPi;
}

// Direction of the ray P->Q, counter-clockwise on screen from the right.
// Leaves `out` alone when the two points coincide.
template <typename Out>
void direction(double px, double py, double qx, double qy, Out& out) {
    if (px < qx) {
        const double q = -(qy - py) / (qx - px);
        if (py == qy)
            out = Out(0);
        else if (py > qy)
            out = Out(deg(q));
        else
            out = Out(deg(q) + 360);
    } else if (px == qx) {
        if (py > qy)
            out = Out(90);
        else if (py < qy)
            out = Out(270);
    } else {
        out = Out(deg(-(qy - py) / (qx - px)) + 180);
    }
}

// Angle at C from the leftward side CB, turning clockwise towards CD.
void angleAtC(const Vertex& C, const DentVertex& D, double& out) {
    const double dx = D.x, dy = D.y;
    if (dx < C.x) {
        const double r = (C.y - dy) / (C.x - dx);
        if (dy == C.y)
            out = 0;
        else if (dy < C.y)
            out = deg(r);
        else
            out = deg(r) + 360;
    } else if (dx == C.x) {
        if (dy < C.y)
            out = 90;
        else if (dy > C.y)
            out = 270;
    } else {
        out = deg((C.y - dy) / (C.x - dx)) + 180;
    }
}

AngleCaption caption(double value) {
    AngleCaption c;
    // Values are 0..360 by construction; the clamp keeps the text short
    // even for a pathological input (one that is not a number reads 0).
    const double f = std::floor(value);
    const int v = !(f >= 0) ? 0 : f > 999 ? 999 : int(f);
    // " %d" by hand: every drag move writes four captions, and printf's
    // machinery (in WebAssembly all of it compiled in) costs more than the
    // rest of the angle calculation.
    char* out = c.text.data();
    *out++ = ' ';
    if (v >= 100) *out++ = char('0' + v / 100);
    if (v >= 10) *out++ = char('0' + v / 10 % 10);
    *out++ = char('0' + v % 10);
    *out = '\0';
    return c;
}

double roundHalfUp(double e) {
    return std::floor(e + 0.5);
}

}  // namespace

double captionValue(const AngleCaption& caption) {
    const char* s = caption.c_str();
    while (*s == ' ') ++s;
    double v = 0;
    bool any = false;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        any = true;
    }
    return any ? v : 0;
}

void CalcAngles(Wedge& w) {
    const Vertex& A = w.A;
    const Vertex& B = w.B;
    const DentVertex& D = w.D;
    const double dy = D.y;

    direction(A.x, A.y, B.x, B.y, w.dirAB);
    direction(A.x, A.y, D.x, dy, w.dirAD);
    {
        const double e = w.dirAD - w.dirAB;
        w.angleCaptions[0] = caption(e >= 0 ? roundHalfUp(e) : std::floor(e + 360.5));
    }
    direction(B.x, B.y, A.x, A.y, w.dirBA);
    w.angleCaptions[1] = caption(roundHalfUp(w.dirBA));
    angleAtC(w.C, D, w.angC);
    w.angleCaptions[2] = caption(roundHalfUp(w.angC));
    direction(D.x, dy, A.x, A.y, w.dirDA);
    direction(D.x, dy, w.C.x, w.C.y, w.dirDC);
    {
        const double e = w.dirDA - double(w.dirDC);
        w.angleCaptions[3] = caption(e > 0 ? roundHalfUp(e) : std::floor(e + 360.5));
    }
}

}  // namespace geometry
