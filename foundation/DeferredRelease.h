#pragma once

#include <memory>

namespace zolt
{
// Lets the audio thread drop the last reference to an object without running its destructor or freeing its
// memory there. release moves the reference into one of a fixed number of slots (no allocation, no lock, no
// wait); a thread of the process's own drops it a moment later. prepare starts that thread; owners call it
// where blocking is allowed (construction, preparation), before their audio thread first releases anything.
class DeferredRelease
{
public:
    // Starts the release thread unless it runs. Not on the audio thread.
    static void prepare();

    // Takes the reference over. Should every slot be taken (a release thread that cannot keep up, or none
    // started), the reference is dropped here after all.
    static void release(std::shared_ptr<const void> object) noexcept;

    // Drops every reference taken over so far, on the calling thread.
    static void releaseNow();

    // References taken over and not yet dropped.
    static int getNumPending() noexcept;
};
} // namespace zolt
