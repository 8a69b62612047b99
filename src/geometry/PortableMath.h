#pragma once

namespace geometry {

// Arctangent, sine and cosine built from nothing but IEEE addition,
// multiplication and division, so they give the same bits on every
// platform: the C libraries' own (glibc natively, musl in WebAssembly)
// differ in the last bit for some arguments, and the angles, the sectors'
// seeds and so the pixels would follow. The algorithms are fdlibm's, to
// within one unit in the last place.
double portableAtan(double x);
// Exact reduction for |x| up to about a million radians; beyond that the
// argument is first reduced by a double 2 pi (still the same bits
// everywhere, no longer accurate). The sectors' angles stay under ten.
double portableSin(double x);
double portableCos(double x);

}  // namespace geometry
