// Allocation failure inside the paver:
// std::bad_alloc leaves Sivia and reaches the caller, and everything the
// paver allocated is released on the way (checked by LeakSanitizer in the
// sanitizer build). The global operator new is replaced here so that the
// n-th allocation after arming fails.
#include "paver_fixture.h"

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

TEST(SiviaAllocation, FailureLeavesThePaverAndReachesTheCaller)
{
    SetCeiling(2.3);
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        // How many allocations a whole paving makes.
        box d = Domain();
        SiviaStats s;
        g_allocations = 0;
        SiviaPave(d, mode, 0.05, &s, nullptr);
        const long total = g_allocations;
        ASSERT_GT(total, 0);
        for (long n = 0; n <= total; ++n) {
            bool thrown = false;
            g_countdown = n;
            try {
                SiviaPave(d, mode, 0.05, &s, nullptr);
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
            g_countdown = -1;
            EXPECT_EQ(thrown, n < total) << "mode " << mode << " failing allocation " << n;
        }
        // The paver still works afterwards.
        SiviaPave(d, mode, 0.05, &s, nullptr);
        EXPECT_EQ(s.red, 185);
    }
}

}  // namespace
