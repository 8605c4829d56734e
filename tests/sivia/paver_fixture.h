// Helpers shared by the paver tests: the ceiling handed to the robot test,
// boxes, and a recorder of the paver's paints.
#pragma once

#include "Sivia.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

constexpr double kTestPi = std::numbers::pi;  // the double 3.141592653589793

// Sets the ceiling that the robot test reads: the test program hands it
// down before the first test.
void SetCeiling(double ceiling);

// A box of dimension 2 with the two given components.
box MakeBox(double lo1, double hi1, double lo2, double hi2);
// [-pi, pi] x [-pi, pi].
box Domain();
// The built-in scene with a pillar beside the arm: the rectangle
// [1.1, 1.5] x [-0.2, 1.3], within reach at a ceiling of 3.
armscene::ArmScene PillarScene();

// An interval's fields as they are (a plain record: copying it never
// normalises, unlike copy construction of `interval`).
struct RawInterval {
    double lo, hi;
    bool proper, empty;
};
RawInterval Raw(const interval& x);

// One paint of the paver: the box's fields and its row.
struct Painted {
    RawInterval c1, c2;
    bool empty;
    SiviaRow row;
    bool operator==(const Painted& o) const;
};

// Records every paint, in order.
class Recorder : public SiviaObserver {
public:
    void Paint(const box& b, SiviaRow row) override;
    std::vector<Painted> paints;
};
