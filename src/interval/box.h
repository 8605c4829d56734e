// Boxes: vectors of interval components with bisection.
//
// A box owns two heap arrays, its four `marks` and its `dim` components, and
// releases them in its destructor. Components are indexed from 1 and the
// index is not validated. Components move between boxes by interval
// assignment, so their flags travel unchanged (no copy normalisation).
#pragma once

#include "interval.h"

#include <cstdint>

struct box {
    static constexpr int mark_count = 4;

    tribool* marks;      // owned array of 4 slots; indeterminate at construction
    interval* comp;      // owned array of `dim` components; component i is comp[i - 1]
    bool empty;          // set: the empty set; carried by copies and assignment
    std::int32_t dim;    // number of components
    std::int32_t spare;  // 0 at construction; never transferred by copy or assignment

    // `dim` default components, each with `proper` set to `proper_init`;
    // four indeterminate marks; `empty` clear; `spare` 0.
    box(std::int32_t dim, bool proper_init);

    // A new box with the source's `dim`, `empty`, components and marks in
    // arrays of its own. Its `spare` is 0, as for a newly constructed box.
    box(const box& src);

    // Takes `dim`, `empty` and the components from the source and copies the
    // four marks into this box's own marks array; `spare` stays. Returns
    // nothing.
    //
    // The straightforward form takes the source by value (a copy that is
    // released at the end). Taking it by reference, and keeping the component
    // array when the dimensions already agree, has the same observable result
    // without the extra allocations; a new array is obtained before the old
    // one is released, so a failing allocation leaves this box as it was.
    void operator=(const box& src);

    ~box();

    // Component i, 1 <= i <= dim (not validated).
    interval& operator[](int i) { return comp[i - 1]; }
    const interval& operator[](int i) const { return comp[i - 1]; }
};

// Index of the widest component: the first among equally wide ones; a NaN
// width never replaces the current choice. Needs dim >= 1.
int widest(const box& b);

// Width of component widest(b).
double max_width(const box& b);

// Splits `src` across component k at its midpoint: `first` receives the lower
// half, `second` the upper half; both share the split value. A point
// component is not split (both halves equal `src`).
void bisect_at(const box& src, box& first, box& second, int k);

// bisect_at across component widest(src).
void bisect(const box& src, box& first, box& second);
