#pragma once

#include <cstdint>

#include "geometry/Wedge.h"

// All state shared by the window's handlers. Variant numbers are doubles;
// the single-precision fields (D.y, dirDC, lastY) and the two 16-bit ones
// keep their own kinds, since displayed values and drag arithmetic follow
// them.
struct WindowState : geometry::Wedge {
    double lineSlot = 0;          // 1..5: slot of the next straight line; 0: none free
    double memoMode = 0;          // 1 while the memo pen is on
    double penDown = 0;           // 1 while a memo stroke is in progress
    double lineMode = 0;          // 1 while the straight-line tool is on
    double lineDragging = 0;      // 1 while a straight line is being stretched
    std::int16_t dragTarget = 0;  // 0 none, 1 A, 4 D
    double memoColor = 0;         // palette index of the memo pen
    double lineColor = 0;         // palette index of the next straight line
    double gridOn = 0;            // 1 while the grid is shown
    std::int16_t angleShown = 0;  // 1 while the angle panel is shown
    double lastX = 0;             // pointer at the previous press or move
    float lastY = 0;
};
