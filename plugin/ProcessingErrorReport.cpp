/*
 * A one-slot mailbox whose state moves empty, filling, full, then back to empty. record claims the
 * slot only from empty, so a message arriving while another is being written or still waits just
 * raises dropped. writePending frees the slot after printing it.
 */
#include "plugin/ProcessingErrorReport.h"

#include <cstring>

namespace zolt
{
void ProcessingErrorReport::record(const char* message) noexcept
{
    int expected = empty;
    if (!state.compare_exchange_strong(expected, filling, std::memory_order_acquire))
    {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Copies at most 511 bytes. The last byte is set to NUL because strncpy leaves the copy
    // unterminated when the message is that long.
    std::strncpy(text.data(), message != nullptr ? message : "", text.size() - 1);
    text.back() = '\0';
    state.store(full, std::memory_order_release);
}

void ProcessingErrorReport::writePending(std::ostream& out)
{
    if (state.load(std::memory_order_acquire) == full)
    {
        out << text.data();
        state.store(empty, std::memory_order_release);
    }
    if (const int more = dropped.exchange(0, std::memory_order_relaxed); more > 0)
        out << "\n" << more << " more processing errors" << std::endl;
}
} // namespace zolt
