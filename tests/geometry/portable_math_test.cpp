/*
 * Checks geometry::portableAtan, portableSin and portableCos against the C library and against
 * fixed answers. ordered and ulps turn the gap between two doubles into a count, which the
 * parameterised test bounds over each Range. The later tests pin exact values, symmetry and the
 * answers to huge, infinite and NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "geometry/PortableMath.h"

namespace {

// Maps neighbouring doubles to neighbouring integers. A negative double of magnitude bits m reads
// as min + m, and min - b turns that into -m, so -0.0 and 0.0 both give 0 and the smallest
// negative double gives -1.
std::int64_t ordered(double d) {
    std::int64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b < 0 ? std::numeric_limits<std::int64_t>::min() - b : b;
}
// How many doubles lie between the two.
std::int64_t ulps(double a, double b) {
    // The subtraction fits 64 bits for values of magnitude below 2, which covers arctangents,
    // sines and cosines.
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

struct Range {
    const char* name;
    double from, to;
};

class PortableMathTest : public testing::TestWithParam<Range> {};

// Within one unit in the last place of the C library's answer, all over
// each range (a fixed sequence of points, so a failure repeats).
TEST_P(PortableMathTest, StaysWithinOneUlpOfTheLibrary) {
    const Range r = GetParam();
    // The xorshift state must not be zero, or it would stay zero.
    std::uint64_t s = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The top 53 bits fit a double exactly, so the factor lies in [0, 1).
        const double x = r.from + (r.to - r.from) * (double(s >> 11) * 0x1p-53);
        const double mine[3] = {geometry::portableAtan(x), geometry::portableSin(x),
                                geometry::portableCos(x)};
        const double libm[3] = {std::atan(x), std::sin(x), std::cos(x)};
        for (int k = 0; k < 3; ++k) {
            ASSERT_LE(ulps(mine[k], libm[k]), 1) << "function " << k << " at " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, PortableMathTest,
                         testing::Values(Range{"tiny", -1e-6, 1e-6},
                                         Range{"quarter_turn", -0.8, 0.8},
                                         Range{"sector_angles", 0, 9.5}, Range{"slopes", -3, 3},
                                         Range{"steep_slopes", -1e5, 1e5},
                                         Range{"near_a_million", 9e5, 1.6e6}),
                         [](const testing::TestParamInfo<Range>& i) { return i.param.name; });

// The values the figure meets at its level, upright and diagonal sides.
TEST(PortableMath, ExactAtTheSpecialPoints) {
    EXPECT_EQ(geometry::portableAtan(0), 0);
    EXPECT_EQ(geometry::portableAtan(1), 0.78539816339744828);
    EXPECT_EQ(geometry::portableAtan(-1), -0.78539816339744828);
    EXPECT_EQ(geometry::portableAtan(1e300), 1.5707963267948966);
    EXPECT_EQ(geometry::portableSin(1.5707963267948966), 1);
    EXPECT_EQ(geometry::portableCos(0), 1);
    EXPECT_EQ(geometry::portableCos(3.141592653589793), -1);
    // -0.0 == 0 holds, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(geometry::portableSin(-0.0)));
}

// Odd and even as the functions are, to the bit.
TEST(PortableMath, SymmetricToTheBit) {
    for (double x : {0.3, 1.2, 2.5, 7.75, 123.456, 98765.4321}) {
        EXPECT_EQ(geometry::portableAtan(-x), -geometry::portableAtan(x)) << x;
        EXPECT_EQ(geometry::portableSin(-x), -geometry::portableSin(x)) << x;
        EXPECT_EQ(geometry::portableCos(-x), geometry::portableCos(x)) << x;
    }
}

// No number makes them fail or answer something unbounded.
TEST(PortableMath, AnyInputGivesABoundedAnswerOrNan) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(geometry::portableAtan(std::nan(""))));
    EXPECT_EQ(geometry::portableAtan(-inf), -1.5707963267948966);
    for (double x : {inf, -inf, std::nan("")}) {
        EXPECT_TRUE(std::isnan(geometry::portableSin(x)));
        EXPECT_TRUE(std::isnan(geometry::portableCos(x)));
    }
    // These lie beyond the ranges compared with the library, so only the bound is asked.
    for (double x : {2e6, -3.5e9, 1e300, -1.7976931348623157e308}) {
        EXPECT_LE(std::fabs(geometry::portableSin(x)), 1) << x;
        EXPECT_LE(std::fabs(geometry::portableCos(x)), 1) << x;
    }
}

}  // namespace
