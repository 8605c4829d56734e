// Boxes: construction, copy construction, assignment,
// widest component and bisection.
#include "box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <type_traits>

namespace {

constexpr double kPi = std::numbers::pi;
// As an upper bound this makes a component's width NaN, which compares false with every other
// width.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the stored fields, not inf and sup, so even the unused upper bound of a point must
// match. Do not use it on NaN bounds, as NaN never equals itself.
void ExpectSame(const interval& x, const interval& y)
{
    EXPECT_EQ(x.lo, y.lo);
    EXPECT_EQ(x.hi, y.hi);
    EXPECT_EQ(x.proper, y.proper);
    EXPECT_EQ(x.empty, y.empty);
}

// Reads the bounds through inf and sup and demands a proper interval, so a point fails here even
// when its value matches.
void ExpectBounds(const interval& x, double lo, double hi)
{
    EXPECT_EQ(inf(x), lo);
    EXPECT_EQ(sup(x), hi);
    EXPECT_TRUE(x.proper);
}

// Both components are equally wide, so a test that bisects this box also relies on how widest
// settles a tie.
box Square(double lo, double hi)
{
    box b(2, true);
    b[1] = interval(lo, hi);
    b[2] = interval(lo, hi);
    return b;
}

TEST(BoxLayout, FieldsInOrder)
{
    // offsetof is only sure to work on standard-layout types, so this has to hold for the checks
    // below.
    static_assert(std::is_standard_layout_v<box>);
    EXPECT_LT(offsetof(box, marks), offsetof(box, comp));
    EXPECT_LT(offsetof(box, comp), offsetof(box, empty));
    EXPECT_LT(offsetof(box, empty), offsetof(box, dim));
    EXPECT_LT(offsetof(box, dim), offsetof(box, spare));
    EXPECT_EQ(sizeof(box::dim), 4u);
    EXPECT_EQ(sizeof(box::spare), 4u);
}

// The constructor's flag reaches each component, while the bounds start as 0 and -999.0 whichever
// flag is given. Mark code 2 is the starting state; true is code 0 and false is code 1 in the
// tests below.
TEST(BoxConstruct, ComponentsMarksAndFlags)
{
    for (bool proper : {true, false}) {
        const box b(3, proper);
        EXPECT_EQ(b.dim, 3);
        EXPECT_FALSE(b.empty);
        EXPECT_EQ(b.spare, 0);
        for (int i = 0; i < box::mark_count; ++i)
            EXPECT_EQ(b.marks[i].code, 2);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(b[i].lo, 0.0);
            EXPECT_EQ(b[i].hi, -999.0);
            EXPECT_EQ(b[i].proper, proper);
            EXPECT_FALSE(b[i].empty);
        }
    }
}

TEST(BoxConstruct, ComponentOneIsElementZero)
{
    box b(2, true);
    b[1] = interval(1, 2);
    b[2] = interval(3, 4);
    EXPECT_EQ(b.comp[0].lo, 1.0);
    EXPECT_EQ(b.comp[1].lo, 3.0);
}

TEST(BoxCopy, CopyIsIndependentAndCarriesEverythingButSpare)
{
    box a(2, true);
    a[1] = interval(1, 2);
    // A component that claims two equal bounds: copied without normalisation.
    a[2].lo = 5;
    a[2].hi = 5;
    a[2].proper = true;
    a.empty = true;
    a.marks[0] = tribool(true);
    a.marks[3] = tribool(false);
    a.spare = 42;

    box c(a);
    EXPECT_EQ(c.dim, 2);
    EXPECT_TRUE(c.empty);
    EXPECT_EQ(c.spare, 0);
    // Different addresses show that the copy has arrays of its own; the writes further down show
    // it by value.
    EXPECT_NE(c.comp, a.comp);
    EXPECT_NE(c.marks, a.marks);
    ExpectSame(c[1], a[1]);
    ExpectSame(c[2], a[2]);
    EXPECT_TRUE(c[2].proper);
    EXPECT_EQ(c.marks[0].code, 0);
    EXPECT_EQ(c.marks[3].code, 1);

    // Independence is tried in both directions: first the copy changes and the source must hold,
    // then the source changes and the copy must hold.
    c[1] = interval(7, 8);
    c.marks[0] = tribool();
    EXPECT_EQ(a[1].lo, 1.0);
    EXPECT_EQ(a.marks[0].code, 0);
    a[2] = interval(9, 10);
    EXPECT_EQ(c[2].lo, 5.0);
}

TEST(BoxAssign, TakesDimEmptyComponentsAndMarksKeepsSpare)
{
    box src(3, true);
    src[1] = interval(1, 2);
    src[2] = interval(3, 4);
    src[3].lo = 6;
    src[3].hi = 6;
    src[3].proper = true;
    src.empty = true;
    src.marks[1] = tribool(true);
    src.spare = 11;

    box dst(2, false);
    dst.spare = 77;
    // Kept to show that assignment reuses the marks array, even though the dimension grows from 2
    // to 3.
    tribool* const marks = dst.marks;
    dst = src;
    EXPECT_EQ(dst.dim, 3);  // takes the source's dimension
    EXPECT_TRUE(dst.empty);
    // Unlike copy construction, which resets spare to 0, assignment leaves the target's own value:
    // 77 stays and the source's 11 is ignored.
    EXPECT_EQ(dst.spare, 77);
    EXPECT_EQ(dst.marks, marks);  // marks copied into the existing array
    EXPECT_EQ(dst.marks[1].code, 0);
    for (int i = 1; i <= 3; ++i)
        ExpectSame(dst[i], src[i]);
    EXPECT_TRUE(dst[3].proper);  // no normalisation

    dst[1] = interval(-5, -4);
    EXPECT_EQ(src[1].lo, 1.0);

    // Shrinking and same-size assignment.
    box small(1, true);
    small[1] = interval(9, 10);
    dst = small;
    EXPECT_EQ(dst.dim, 1);
    ExpectSame(dst[1], small[1]);
    // Self-assignment must keep the contents; an assignment that released the components before
    // reading them would lose them.
    dst = dst;
    EXPECT_EQ(dst.dim, 1);
    ExpectSame(dst[1], small[1]);
}

// Assignment returns nothing (so it cannot be chained): a fact of the type,
// checked when this file compiles.
static_assert(std::is_void_v<decltype(std::declval<box&>() = std::declval<const box&>())>);

// On a tie the lowest index wins: the square gives 1, and widths 1, 3, 3 give 2.
TEST(BoxWidest, Table)
{
    box b = Square(-kPi, kPi);
    EXPECT_EQ(widest(b), 1);
    EXPECT_EQ(max_width(b), 2 * kPi);

    box c(3, true);
    c[1] = interval(0, 1);
    c[2] = interval(0, 3);
    c[3] = interval(1, 4);
    EXPECT_EQ(widest(c), 2);
    EXPECT_EQ(max_width(c), 3.0);

    c[1] = interval(0, 1);
    c[2].lo = 0;
    c[2].hi = kNaN;  // a NaN width never replaces the current choice
    c[3] = interval(0, 2);
    EXPECT_EQ(widest(c), 3);
    // The choice starts at component 1, and no width compares greater than its NaN, so it stays
    // there and max_width returns NaN.
    c[1].hi = kNaN;
    EXPECT_EQ(widest(c), 1);
    EXPECT_TRUE(std::isnan(max_width(c)));

    box p(2, false);  // points: width 0 each
    // The width of a point counts as 0 although its stored upper bound is -999.0.
    EXPECT_EQ(widest(p), 1);
    EXPECT_EQ(max_width(p), 0.0);
}

// The first cut takes component 1 by the tie rule, at midpoint 0. That leaves widths pi and 2 *
// pi, so the second cut falls on component 2.
TEST(BoxBisect, ReferenceCases)
{
    const box whole = Square(-kPi, kPi);
    box first(2, true), second(2, true);
    bisect(whole, first, second);
    ExpectBounds(first[1], -kPi, 0.0);
    ExpectBounds(first[2], -kPi, kPi);
    ExpectBounds(second[1], 0.0, kPi);
    ExpectBounds(second[2], -kPi, kPi);

    box a(2, true), b(2, true);
    bisect(first, a, b);  // component 2 is now the widest
    ExpectBounds(a[1], -kPi, 0.0);
    ExpectBounds(a[2], -kPi, 0.0);
    ExpectBounds(b[1], -kPi, 0.0);
    ExpectBounds(b[2], 0.0, kPi);
}

// The halves start with dimensions 1 and 4 to show that both take the source's 3. Component 2 is
// the widest at 8 and is cut at (2 + 10) / 2 = 6, a bound both halves share.
TEST(BoxBisect, HalvesShareTheSplitAndCarryFlagsAndMarks)
{
    box src(3, true);
    src[1] = interval(0, 1);
    src[2] = interval(2, 10);
    src[3] = interval(5.0);
    src.empty = true;
    src.marks[2] = tribool(false);
    src.spare = 3;
    box first(1, false), second(4, false);
    first.spare = 8;
    bisect(src, first, second);
    EXPECT_EQ(first.dim, 3);
    EXPECT_EQ(second.dim, 3);
    EXPECT_TRUE(first.empty);
    EXPECT_TRUE(second.empty);
    EXPECT_EQ(first.marks[2].code, 1);
    EXPECT_EQ(second.marks[2].code, 1);
    EXPECT_EQ(first.spare, 8);
    EXPECT_EQ(sup(first[2]), 6.0);
    EXPECT_EQ(inf(second[2]), 6.0);
    for (int i : {1, 3}) {
        ExpectSame(first[i], src[i]);
        ExpectSame(second[i], src[i]);
    }
    EXPECT_EQ(first[3].hi, -999.0);  // the point component travels as it is
}

// Component 1 is wider, 4 against 1, so a cut at 0.5 in component 2 proves that the given index is
// used and not the widest.
TEST(BoxBisect, AtAGivenComponent)
{
    box src(2, true);
    src[1] = interval(0, 4);
    src[2] = interval(0, 1);
    box first(2, true), second(2, true);
    bisect_at(src, first, second, 2);
    ExpectBounds(first[1], 0, 4);
    ExpectBounds(first[2], 0, 0.5);
    ExpectBounds(second[2], 0.5, 1);
}

// Both halves must equal the source. Cutting by the stored fields would go wrong here: with lo 3
// and hi -999 the midpoint would be -498.
TEST(BoxBisect, PointComponentIsNotSplit)
{
    box src(2, true);
    src[1] = interval(3.0);
    src[2] = interval(3.0);
    box first(2, true), second(2, true);
    bisect(src, first, second);
    for (int i : {1, 2}) {
        ExpectSame(first[i], src[i]);
        ExpectSame(second[i], src[i]);
    }
}

// An output may be the source itself, so bisect must not read bounds it has already overwritten.
// If the second half were cut from the finished first half, it would be [0.5, 1] instead of [1,
// 2]. Both output positions are tried.
TEST(BoxBisect, SourceMayBeOneOfTheHalves)
{
    box b = Square(0, 2);
    box other(2, true);
    bisect(b, b, other);
    ExpectBounds(b[1], 0, 1);
    ExpectBounds(other[1], 1, 2);
    box c = Square(0, 2);
    bisect(c, other, c);
    ExpectBounds(other[1], 0, 1);
    ExpectBounds(c[1], 1, 2);
}

// Looks at both components of the source, the one that is cut and the one that is only copied.
TEST(BoxBisect, DoesNotChangeTheSource)
{
    const box src = Square(-1, 3);
    box first(2, true), second(2, true);
    bisect(src, first, second);
    ExpectBounds(src[1], -1, 3);
    ExpectBounds(src[2], -1, 3);
}

}  // namespace
