/*
 * Tests vlib::runAlongside, which runs a task on another thread and returns an object whose get
 * yields the task's result. The helper thread takes on the caller's flush-to-zero and
 * denormals-are-zero settings and its prefaulting state. An exception thrown by the task comes out
 * of get.
 */
#include "foundation/signals/HelperThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <thread>
#include <utility>

namespace vlib = zolt::vlib;

namespace
{
// Restores the calling thread's modes when a test ends.
struct KeptModes
{
    // The modes are captured on construction and reapplied on destruction, so the modes set in the
    // loop do not outlast the test.
    const vlib::DenormalModes modes;
    ~KeptModes() { modes.apply(); }
};
} // namespace

TEST(HelperThread, RunsOnAnotherThreadWithTheCallersDenormalModes)
{
    const KeptModes kept;
    for (const auto& [flushToZero, denormalsAreZero] :
         { std::pair { false, false }, std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
    {
        vlib::setFlushToZero(flushToZero);
        vlib::setDenormalsAreZero(denormalsAreZero);
        auto seen = vlib::runAlongside([] {
            return std::make_tuple(std::this_thread::get_id(), vlib::getFlushToZero(), vlib::getDenormalsAreZero());
        });
        const auto [thread, helperFlushToZero, helperDenormalsAreZero] = seen.get();
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(helperFlushToZero, flushToZero);
        EXPECT_EQ(helperDenormalsAreZero, denormalsAreZero);
    }
}

TEST(HelperThread, PrefaultsWhenTheCallerDoes)
{
    const auto helperPrefaults = [] { return vlib::runAlongside([] { return vlib::isPrefaulting(); }).get(); };
    EXPECT_FALSE(helperPrefaults());
    {
        const vlib::ScopedPrefault prefault;
        EXPECT_TRUE(helperPrefaults());
    }
    EXPECT_FALSE(helperPrefaults());
}

TEST(HelperThread, WhatTheTaskThrowsReachesTheCaller)
{
    auto failing = vlib::runAlongside([]() -> int { throw std::runtime_error("no room"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
}
