#pragma once

#include "foundation/signals/VectorLibrary.h"

#include <future>
#include <system_error>
#include <type_traits>

namespace zolt::vlib
{

// Runs `task` on a helper thread that works as the calling thread would: with its denormal modes, and
// prefaulting the blocks it takes when the caller does (ScopedPrefault). The future gives its result or
// throws what it threw, and waits for the helper when it goes, so nothing the task uses may go before the
// future. Without a thread to be had, the task runs now, before this returns.
template <typename Task>
std::future<std::invoke_result_t<Task&>> runAlongside(Task task)
{
    auto asCaller = [task = std::move(task), modes = DenormalModes(), prefaulting = isPrefaulting()]() mutable {
        modes.apply();
        const ScopedPrefault prefault(prefaulting);
        return task();
    };
    try
    {
        return std::async(std::launch::async, asCaller);
    }
    catch (const std::system_error&)
    {
        std::packaged_task<std::invoke_result_t<Task&>()> now(std::move(asCaller));
        auto result = now.get_future();
        now();
        return result;
    }
}

} // namespace zolt::vlib
