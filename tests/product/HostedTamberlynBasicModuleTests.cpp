// Hosts scan, check and put away plug-ins many times in one process: each load of the module, with an
// instance that prepared all that playing needs, and its unload give back the memory the module took.
// The sanitizer build (scripts/sanitize.sh) checks with its leak report that nothing at all is left.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace zolt::testing
{
namespace
{
TEST(HostedTamberlynBasicModule, LoadingPreparingAndUnloadingGivesTheMemoryBack)
{
    const PrivateUserFolders folders;
    const auto bundle = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE);
    // The first cycle also loads the libraries the module needs, which stay.
    ASSERT_TRUE(runModuleCycle(bundle, 48000.0, 512));

    // A module that keeps its caches or its signal storage for the process leaves megabytes per cycle; the
    // threads of the libraries it uses leave a few kilobytes of bookkeeping now and then.
    const auto before = mallinfo2().uordblks;
    constexpr int cycles = 4;
    for (int i = 0; i < cycles; ++i)
        ASSERT_TRUE(runModuleCycle(bundle, 48000.0, 512));
    const auto kept = std::ptrdiff_t(mallinfo2().uordblks) - std::ptrdiff_t(before);
    EXPECT_LT(kept, cycles * 16 * 1024) << "bytes left in use after " << cycles << " cycles";
}
} // namespace
} // namespace zolt::testing
