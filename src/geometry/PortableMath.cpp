// Adapted from fdlibm (s_atan.c, k_sin.c, k_cos.c, e_rem_pio2.c):
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this software is freely
// granted, provided that this notice is preserved.
#include "geometry/PortableMath.h"

#include <cmath>

namespace geometry {
namespace {

// atan(0.5), atan(1), atan(1.5), atan(inf), each as a high and a low part.
constexpr double kAtanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                              9.82793723247329054082e-01, 1.57079632679489655800e+00};
constexpr double kAtanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                              1.39033110312309984516e-17, 6.12323399573676603587e-17};
constexpr double kAT[] = {
    3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
    -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
    6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
    -3.65315727442169155270e-02, 1.62858201153657823623e-02,
};

// sin on [-pi/4, pi/4] of x + y, y the tail of a reduced argument.
double kernelSin(double x, double y) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x, v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos on [-pi/4, pi/4] of x + y.
double kernelCos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x, w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z, one = 1.0 - hz;
    return one + (((1.0 - one) - hz) + (z * r - x * y));
}

// x = n * pi/2 + (y0 + y1) with |y0 + y1| <= pi/4; answers n mod 4.
int reduce(double x, double& y0, double& y1) {
    constexpr double kInvPio2 = 6.36619772367581382433e-01;
    // pi/2 in three pieces of 33 bits, each with the tail beyond it.
    constexpr double kPio2_1 = 1.57079632673412561417e+00, kPio2_1t = 6.07710050650619224932e-11;
    constexpr double kPio2_2 = 6.07710050630396597660e-11, kPio2_2t = 2.02226624879595063154e-21;
    constexpr double kPio2_3 = 2.02226624871116645580e-21, kPio2_3t = 8.47842766036889956997e-32;
    constexpr double kTwoPi = 6.28318530717958647693;
    constexpr double kMedium = 1647099.3291652855;            // 2^20 pi/2
    if (!(std::fabs(x) < kMedium)) x = std::fmod(x, kTwoPi);  // exact, so the same everywhere
    const double fn = std::nearbyint(x * kInvPio2);
    const int n = int(fn);
    // Each step goes on only while cancellation has eaten the bits the
    // previous piece of pi/2 carried.
    double r = x - fn * kPio2_1;
    double w = fn * kPio2_1t;
    y0 = r - w;
    const int e = std::ilogb(x);
    auto cancelled = [e](double v, int bits) { return v == 0 || e - std::ilogb(v) > bits; };
    if (cancelled(y0, 16)) {
        double t = r;
        w = fn * kPio2_2;
        r = t - w;
        w = fn * kPio2_2t - ((t - r) - w);
        y0 = r - w;
        if (cancelled(y0, 49)) {
            t = r;
            w = fn * kPio2_3;
            r = t - w;
            w = fn * kPio2_3t - ((t - r) - w);
            y0 = r - w;
        }
    }
    y1 = (r - y0) - w;
    return n & 3;
}

}  // namespace

double portableAtan(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    if (ax >= 0x1p66) return x > 0 ? kAtanHi[3] + kAtanLo[3] : -kAtanHi[3] - kAtanLo[3];
    int id;
    double t;
    if (ax < 0.4375) {
        if (ax < 0x1p-27) return x;
        id = -1;
        t = x;
    } else if (ax < 1.1875) {
        if (ax < 0.6875) {
            id = 0;
            t = (2.0 * ax - 1.0) / (2.0 + ax);
        } else {
            id = 1;
            t = (ax - 1.0) / (ax + 1.0);
        }
    } else if (ax < 2.4375) {
        id = 2;
        t = (ax - 1.5) / (1.0 + 1.5 * ax);
    } else {
        id = 3;
        t = -1.0 / ax;
    }
    // The series split into its odd and even terms.
    const double z = t * t, w = z * z;
    const double s1 =
        z * (kAT[0] + w * (kAT[2] + w * (kAT[4] + w * (kAT[6] + w * (kAT[8] + w * kAT[10])))));
    const double s2 = w * (kAT[1] + w * (kAT[3] + w * (kAT[5] + w * (kAT[7] + w * kAT[9]))));
    if (id < 0) return t - t * (s1 + s2);
    const double r = kAtanHi[id] - ((t * (s1 + s2) - kAtanLo[id]) - t);
    return x < 0 ? -r : r;
}

double portableSin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < 0x1p-26) return x;
    if (std::fabs(x) <= 0.78539816339744827900) return kernelSin(x, 0);
    double y0, y1;
    switch (reduce(x, y0, y1)) {
        case 0:
            return kernelSin(y0, y1);
        case 1:
            return kernelCos(y0, y1);
        case 2:
            return -kernelSin(y0, y1);
        default:
            return -kernelCos(y0, y1);
    }
}

double portableCos(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < 0x1p-27) return 1.0;
    if (std::fabs(x) <= 0.78539816339744827900) return kernelCos(x, 0);
    double y0, y1;
    switch (reduce(x, y0, y1)) {
        case 0:
            return kernelCos(y0, y1);
        case 1:
            return -kernelSin(y0, y1);
        case 2:
            return -kernelCos(y0, y1);
        default:
            return kernelSin(y0, y1);
    }
}

}  // namespace geometry
