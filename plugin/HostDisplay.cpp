/*
 * A thread-local flag marks ScopedHostDisplayUpdate scopes. Each object saves the previous flag
 * and restores it when destroyed, so nested scopes unwind correctly.
 */
#include "plugin/HostDisplay.h"

namespace zolt
{
namespace
{
thread_local bool displayUpdateActive = false;
} // namespace

ScopedHostDisplayUpdate::ScopedHostDisplayUpdate() noexcept : wasActive(displayUpdateActive)
{
    displayUpdateActive = true;
}

ScopedHostDisplayUpdate::~ScopedHostDisplayUpdate() noexcept
{
    displayUpdateActive = wasActive;
}

bool ScopedHostDisplayUpdate::isActive() noexcept
{
    return displayUpdateActive;
}
} // namespace zolt
