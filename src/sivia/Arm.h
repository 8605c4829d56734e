// The two-link arm: its link lengths and the angle units the program works
// in. The robot test, the main window's mouse test and the scene all take
// these from here.
#pragma once

// Link lengths, in the arm's length unit. The first link turns about the
// shoulder at the origin, the second about the elbow at the first's end.
constexpr double kFirstLink = 2.0;
constexpr double kSecondLink = 1.5;

// The double nearest to pi, as the paving, the mouse mapping and the scene
// use it.
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerHalfTurn = 180.0;

// Degrees to radians, computed as degrees * pi / 180 in that order (the
// order fixes the rounding, and so the verdicts near the ceiling).
constexpr double Radians(double degrees) { return degrees * kPi / kDegreesPerHalfTurn; }
// Radians to degrees.
constexpr double Degrees(double radians) { return radians * kDegreesPerHalfTurn / kPi; }
