#include "processing/ListenerList.h"

namespace zolt::audio
{
namespace
{
// The innermost walk of the calling thread; each scope links to the one it is nested in.
thread_local const ListenerWalks::Scope* innermostWalk = nullptr;
} // namespace

ListenerWalks::Scope::Scope(std::atomic<int>& walkerCount) : walkers(walkerCount), outer(innermostWalk)
{
    walkers.fetch_add(1);
    innermostWalk = this;
}

ListenerWalks::Scope::~Scope()
{
    innermostWalk = outer;
    walkers.fetch_sub(1);
}

int ListenerWalks::countOnThisThread(const std::atomic<int>& walkerCount)
{
    int count = 0;
    for (const auto* walk = innermostWalk; walk != nullptr; walk = walk->outer)
        if (&walk->walkers == &walkerCount)
            ++count;
    return count;
}
} // namespace zolt::audio
