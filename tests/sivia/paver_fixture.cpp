// Shared by the paver tests: the ceiling handed to the robot test, box
// helpers and the paint recorder, and the test programs' entry.
#include "paver_fixture.h"

#include <cstring>

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameInterval(const RawInterval& a, const RawInterval& b)
{
    return SameBits(a.lo, b.lo) && SameBits(a.hi, b.hi) && a.proper == b.proper && a.empty == b.empty;
}

// The ceiling the robot test reads in these programs.
double testCeiling = 0.0;

// Hands the test's ceiling down before the first test.
class CeilingEnvironment : public testing::Environment {
public:
    void SetUp() override { SetCeilingSource(&testCeiling); }
    void TearDown() override { SetCeilingSource(nullptr); }
};

}  // namespace

RawInterval Raw(const interval& x) { return RawInterval{x.lo, x.hi, x.proper, x.empty}; }

void SetCeiling(double ceiling) { testCeiling = ceiling; }

box MakeBox(double lo1, double hi1, double lo2, double hi2)
{
    box b(2, true);
    b[1] = interval(lo1, hi1);
    b[2] = interval(lo2, hi2);
    return b;
}

box Domain() { return MakeBox(-kTestPi, kTestPi, -kTestPi, kTestPi); }

armscene::ArmScene PillarScene()
{
    armscene::ArmScene scene;
    armscene::Obstacle pillar;
    pillar.kind = armscene::Obstacle::Kind::Rectangle;
    pillar.min = {1.1, -0.2};
    pillar.max = {1.5, 1.3};
    scene.obstacles.push_back(pillar);
    return scene;
}

bool Painted::operator==(const Painted& o) const
{
    return SameInterval(c1, o.c1) && SameInterval(c2, o.c2) && empty == o.empty && row == o.row;
}

void Recorder::Paint(const box& b, SiviaRow row)
{
    Painted p;
    p.c1 = Raw(b[1]);
    p.c2 = Raw(b[2]);
    p.empty = b.empty;
    p.row = row;
    paints.push_back(p);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new CeilingEnvironment);
    return RUN_ALL_TESTS();
}
