// The built Tamberlyn Basic 2 bundle's editors embedded in a host's X windows, as a GTK host embeds them. Inside a
// host the plug-in has no X error handler of its own: an error of its requests reaches the host's handler, and
// GDK's ends the host. None may.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Last: it brings Xlib, whose macros clash with the names of the framework and of the test library.
#include "plugin/X11EmbeddingHost.h"

namespace zolt::testing
{
namespace
{
// Another program on the display whose windows take the focus and close at once, again and again. The focused
// window lies deep inside the program's own: whoever looks for its top-level window asks about each of its
// parents in turn, and meanwhile all of them go.
class ClosingFocusWindows
{
public:
    ClosingFocusWindows() : display(XOpenDisplay(nullptr))
    {
        if (display != nullptr)
            thread = std::thread([this] { run(); });
    }

    ~ClosingFocusWindows()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    bool isConnected() const { return display != nullptr; }
    int getNumWindowsClosed() const { return closed; }

private:
    void run()
    {
        while (!stop)
        {
            const ::Window top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            ::Window focused = top;
            for (int depth = 0; depth < 16; ++depth)
            {
                focused = XCreateSimpleWindow(display, focused, 0, 0, 10, 10, 0, 0, 0);
                XMapWindow(display, focused);
            }
            XMapWindow(display, top);
            XSync(display, False);
            XSetInputFocus(display, focused, RevertToPointerRoot, CurrentTime);
            XSync(display, False);
            XDestroyWindow(display, top);
            XSync(display, False);
            ++closed;
        }
    }

    ::Display* const display;
    std::atomic<bool> stop { false };
    std::atomic<int> closed { 0 };
    std::thread thread;
};

constexpr long xembedFocusIn = 4;
constexpr long xembedFocusOut = 5;
} // namespace

// Two instances with their editors open; the focus moves to windows of another program that close at once while
// the host tells the editors (XEmbed) that they gained and lost the focus; then the host closes both editors, one
// as most hosts do (the view is removed, then the window goes) and one as some do (the window goes first).
TEST(HostedTamberlynBasicEmbedding, NoXErrorOfTheEditorsReachesTheHost)
{
    const PrivateUserFolders folders;
    const RecordedXErrors errors;
    ::Display* const host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr) << "the test needs the suite's X server";

    const auto bundle = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE);
    DirectVst3Instance first(bundle, 48000.0, 256), second(bundle, 48000.0, 256);
    ASSERT_TRUE(first.ok() && second.ok());

    HostRunLoop runLoop;
    std::vector<std::unique_ptr<EmbeddedEditor>> editors;
    for (auto* instance : { &first, &second })
    {
        editors.push_back(std::make_unique<EmbeddedEditor>(host, runLoop, instance->createEditorView()));
        ASSERT_TRUE(editors.back()->isAttached());
    }
    runLoop.run(std::chrono::milliseconds(300));
    for (const auto& editor : editors)
        ASSERT_NE(editor->getPlugInWindow(), 0u);

    {
        const ClosingFocusWindows otherProgram;
        ASSERT_TRUE(otherProgram.isConnected());
        for (int round = 0; round < 200; ++round)
            for (const auto& editor : editors)
                for (const auto message : { xembedFocusIn, xembedFocusOut })
                {
                    editor->sendXEmbed(message);
                    runLoop.runOnce(2);
                }
        EXPECT_GT(otherProgram.getNumWindowsClosed(), 0);
    }
    const auto whileOpen = errors.get();
    EXPECT_TRUE(whileOpen.empty()) << whileOpen.size() << " errors, the first: " << whileOpen.front();

    // The host's own errors still reach its handler: the plug-in swallows none of them.
    XWindowAttributes attributes {};
    EXPECT_EQ(XGetWindowAttributes(host, 0x7fffffff, &attributes), 0);
    const auto withTheHosts = errors.get();
    EXPECT_EQ(withTheHosts.size(), whileOpen.size() + 1);

    editors[0]->close(false);
    editors[1]->close(true);
    runLoop.run(std::chrono::milliseconds(100));
    editors.clear();
    const auto afterClosing = errors.get();
    EXPECT_EQ(afterClosing.size(), withTheHosts.size()) << "the last: " << afterClosing.back();
    XCloseDisplay(host);
}
} // namespace zolt::testing
