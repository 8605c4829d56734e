// Per-thread last-error code.
#include "win/error.h"

namespace win {
namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

DWORD GetLastError() noexcept { return t_last_error; }
void SetLastError(DWORD code) noexcept { t_last_error = code; }

}  // namespace win
