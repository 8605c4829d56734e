// Boxes: construction, copying, assignment, widest component and bisection.
#include "box.h"

#include <memory>

// Manages the two heap arrays behind each box and halves boxes. Assignment reuses the component
// array when dimensions agree, which keeps repeated splitting into the same two outputs cheap. A
// split copies the source into both outputs, then moves one bound in each.
box::box(std::int32_t n, bool proper_init) : marks(nullptr), comp(nullptr), empty(false), dim(n), spare(0)
{
    // Allocate both arrays before taking ownership, so that a failing second
    // allocation does not leak the first.
    std::unique_ptr<interval[]> components(new interval[static_cast<std::size_t>(n)]);
    for (std::int32_t i = 0; i < n; ++i)
        components[static_cast<std::size_t>(i)].proper = proper_init;
    marks = new tribool[mark_count];  // default: indeterminate
    comp = components.release();
}

box::box(const box& src) : marks(nullptr), comp(nullptr), empty(src.empty), dim(src.dim), spare(0)
{
    std::unique_ptr<interval[]> components(new interval[static_cast<std::size_t>(src.dim)]);
    for (std::int32_t i = 0; i < src.dim; ++i)
        components[static_cast<std::size_t>(i)] = src.comp[i];
    std::unique_ptr<tribool[]> m(new tribool[mark_count]);
    for (int i = 0; i < mark_count; ++i)
        m[static_cast<std::size_t>(i)] = src.marks[i];
    // Ownership passes only after both allocations and all copying, because the destructor does
    // not run when a constructor throws.
    comp = components.release();
    marks = m.release();
}

void box::operator=(const box& src)
{
    if (&src == this)
        return;  // copying a box onto itself changes nothing
    if (dim != src.dim) {
        interval* fresh = new interval[static_cast<std::size_t>(src.dim)];
        delete[] comp;
        comp = fresh;
    }
    // Changed only now, since the test above needs the old size.
    dim = src.dim;
    empty = src.empty;
    for (std::int32_t i = 0; i < src.dim; ++i)
        comp[i] = src.comp[i];
    for (int i = 0; i < mark_count; ++i)
        marks[i] = src.marks[i];
}

box::~box()
{
    delete[] comp;
    delete[] marks;
}

int widest(const box& b)
{
    int choice = 1;
    double current = width(b[1]);
    for (int i = 2; i <= b.dim; ++i) {
        const double w = width(b[i]);
        // Strict comparison keeps the first of equals: widths 2, 5, 5 give 2. If component 1 has a
        // NaN width, every comparison fails and 1 is returned.
        if (w > current) {
            choice = i;
            current = w;
        }
    }
    return choice;
}

double max_width(const box& b) { return width(b[widest(b)]); }

void bisect_at(const box& src, box& first, box& second, int k)
{
    first = src;
    second = src;
    // Taken before either bound moves, so src may also be first or second; [0, 4] becomes [0, 2]
    // and [2, 4].
    const double m = mid(src[k]);
    set_sup(first[k], m);
    set_inf(second[k], m);
}

void bisect(const box& src, box& first, box& second) { bisect_at(src, first, second, widest(src)); }
