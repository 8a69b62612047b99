#pragma once

#include <array>

namespace geometry {

// Variant numbers of the figure are held as double; D.y is single precision
// on purpose, and the displayed angles depend on it.
struct Vertex {
    double x = 0;
    double y = 0;
};
struct DentVertex {
    double x = 0;
    float y = 0;
};

// The text of one angle value: one blank, then the digits (" 41").
struct AngleCaption {
    std::array<char, 8> text{};  // NUL-terminated
    const char* c_str() const { return text.data(); }
    bool operator==(const AngleCaption&) const = default;
};

// Reads a caption back as a number: the leading blank is skipped and
// anything that holds no number reads as 0.
double captionValue(const AngleCaption& caption);

// The figure ABCD and what the angle calculation leaves for the painting.
struct Wedge {
    Vertex A, B, C;
    DentVertex D;

    double dirAB = 0;  // direction angles in degrees, 0 <= a < 360
    double dirAD = 0;
    double dirBA = 0;  // also the angle at B
    double angC = 0;   // angle at C, from side CB clockwise to side CD
    double dirDA = 0;
    float dirDC = 0;

    // Captions of the four value labels: angle A, B, C and D.
    std::array<AngleCaption, 4> angleCaptions{};
};

// Recomputes the six direction fields and the four captions from A, B, C, D.
void CalcAngles(Wedge& w);

}  // namespace geometry
