// Allocation failure inside the paver:
// std::bad_alloc leaves Sivia and reaches the caller, and everything the
// paver allocated is released on the way (checked by LeakSanitizer in the
// sanitizer build). The global operator new is replaced here so that the
// n-th allocation after arming fails.
#include "paver_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// The replaced operators below pair malloc with free themselves; the
// compiler's new/delete pairing check cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
long g_countdown = -1;  // -1: disarmed
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size)
{
    if (g_countdown >= 0 && g_countdown-- == 0)
        throw std::bad_alloc();
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Counts the allocations of a paving, then makes each of them fail in turn.
// With `cold`, every paving starts without the memory the breadth-first
// paver keeps between pavings, so that the failures reach its growth too;
// without, every paving runs on what a whole paving left.
void FailEachAllocation(int mode, bool cold)
{
    box d = Domain();
    SiviaStats s;
    Recorder full;
    SiviaPave(d, mode, 0.05, &s, &full);
    if (cold)
        ReleasePavingMemory();
    g_allocations = 0;
    SiviaPave(d, mode, 0.05, &s, nullptr);
    const long total = g_allocations;
    ASSERT_GT(total, 0);
    for (long n = 0; n <= total; ++n) {
        if (cold)
            ReleasePavingMemory();
        bool thrown = false;
        Recorder r;
        r.paints.reserve(full.paints.size());  // the recording allocates nothing while armed
        g_countdown = n;
        try {
            SiviaPave(d, mode, 0.05, &s, &r);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        g_countdown = -1;
        EXPECT_EQ(thrown, n < total) << "mode " << mode << " failing allocation " << n;
        // What was painted stays: the beginning of the whole paving.
        ASSERT_LE(r.paints.size(), full.paints.size());
        EXPECT_TRUE(std::equal(r.paints.begin(), r.paints.end(), full.paints.begin()));
    }
    // The paver still works afterwards, on whatever memory it kept.
    Recorder after;
    SiviaPave(d, mode, 0.05, &s, &after);
    EXPECT_EQ(s.red, 185);
    EXPECT_TRUE(after.paints == full.paints);
}

TEST(SiviaAllocation, FailureLeavesThePaverAndReachesTheCaller)
{
    SetCeiling(2.3);
    for (int mode : {kSiviaRecursive, kSiviaQueue})
        for (bool cold : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (cold ? " cold" : " warm"));
            FailEachAllocation(mode, cold);
        }
    // After all those failures the breadth-first paver still keeps its
    // memory between pavings, and still gives it back when asked.
    box d = Domain();
    SiviaPave(d, kSiviaQueue, 0.05, nullptr, nullptr);
    g_allocations = 0;
    SiviaPave(d, kSiviaQueue, 0.05, nullptr, nullptr);
    const long warm = g_allocations;
    ReleasePavingMemory();
    g_allocations = 0;
    SiviaPave(d, kSiviaQueue, 0.05, nullptr, nullptr);
    EXPECT_LT(warm, g_allocations);
}

}  // namespace
