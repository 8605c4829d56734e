// The angle units the program works in: pi, degrees to radians and back.
// The robot test, the main window's mouse test and the scene all take these
// from here. (The arm's link lengths are the scene's: see ArmScene.h.)
#pragma once

// The double nearest to pi, as the paving, the mouse mapping and the scene
// use it.
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerHalfTurn = 180.0;

// Degrees to radians, computed as degrees * pi / 180 in that order (the
// order fixes the rounding, and so the verdicts near the ceiling).
constexpr double Radians(double degrees) { return degrees * kPi / kDegreesPerHalfTurn; }
// Radians to degrees.
constexpr double Degrees(double radians) { return radians * kDegreesPerHalfTurn / kPi; }

// The two doubles that enclose degrees * pi / 180 for the real pi: `down` is
// the largest double not above it, `up` the smallest not below it (equal
// when the product is exact, which among finite degrees only 0 is). The
// joint limits of an outward paving are checked against these, rounded
// inward to prove an angle within a limit and outward to prove it beyond.
struct RadianBounds {
    double down;
    double up;
};
RadianBounds RadiansEnclosed(double degrees);
