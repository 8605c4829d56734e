// Shared by the paver tests: the main window for Form1->ceiling (one per
// test program, created before the first test), box helpers and the paint
// recorder, and the test programs' entry.
#include "form_fixture.h"

#include <cstring>

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameInterval(const RawInterval& a, const RawInterval& b)
{
    return SameBits(a.lo, b.lo) && SameBits(a.hi, b.hi) && a.proper == b.proper && a.empty == b.empty;
}

// Creates Form1 before the first test and frees it after the last.
class MainWindowEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!Form1)
            Form1 = new TForm1(nullptr);
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
    }
};

} // namespace

RawInterval Raw(const interval& x)
{
    return RawInterval{x.lo, x.hi, x.proper, x.empty};
}

void SetCeiling(double ceiling)
{
    Form1->ceiling = ceiling;
}

box MakeBox(double lo1, double hi1, double lo2, double hi2)
{
    box b(2, true);
    b[1] = interval(lo1, hi1);
    b[2] = interval(lo2, hi2);
    return b;
}

box Domain()
{
    return MakeBox(-kTestPi, kTestPi, -kTestPi, kTestPi);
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
    testing::AddGlobalTestEnvironment(new MainWindowEnvironment);
    return RUN_ALL_TESTS();
}
