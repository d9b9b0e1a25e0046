#pragma once

// A plug-in's editor embedded in a window of the host's own X connection, as a GTK host embeds one: the host's
// run loop (IRunLoop) serves the plug-in's file descriptors on the thread that runs it, the host's frame
// (IPlugFrame) takes its resize requests, and an error handler of the host records every X error that reaches
// it, where GDK's would end the host.

#include "plugin/DirectVst3Host.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <pluginterfaces/gui/iplugview.h>
#pragma GCC diagnostic pop

// After the framework's headers: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <string>
#include <vector>

namespace zolt::testing
{
// The host's X error handler: it records every error of the process, from whichever connection, as GDK's handler
// receives them, and ends nothing. Installed for the lifetime of the object.
class RecordedXErrors
{
public:
    RecordedXErrors() { previous = XSetErrorHandler(record); }
    ~RecordedXErrors() { XSetErrorHandler(previous); }
    RecordedXErrors(const RecordedXErrors&) = delete;
    RecordedXErrors& operator=(const RecordedXErrors&) = delete;

    // One line per error: its code, the request that caused it and the resource it named.
    std::vector<std::string> get() const
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return errors();
    }

private:
    static int record(::Display* display, XErrorEvent* event)
    {
        char text[128] = {};
        XGetErrorText(display, event->error_code, text, sizeof(text));
        const std::lock_guard<std::mutex> lock(mutex());
        errors().push_back(std::string(text) + " from request " + std::to_string(event->request_code) + " on 0x"
                           + juce::String::toHexString(static_cast<juce::int64>(event->resourceid)).toStdString());
        return 0;
    }

    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }

    static std::vector<std::string>& errors()
    {
        static std::vector<std::string> instance;
        return instance;
    }

    XErrorHandler previous = nullptr;
};

// The host's run loop for plug-ins: file descriptors and timers the plug-in registers, served by run() on the
// calling thread, which becomes the plug-in's message thread.
class HostRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    ZOLT_HOST_OBJECT(Steinberg::Linux::IRunLoop)

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.push_back({ handler, fd });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                      [handler](const Handler& h) { return h.handler == handler; }),
                       handlers.end());
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override
    {
        timers.push_back({ handler, std::chrono::milliseconds(milliseconds), std::chrono::steady_clock::now() });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [handler](const Timer& t) { return t.handler == handler; }),
                     timers.end());
        return Steinberg::kResultOk;
    }

    // Serves what is ready until the time is up, as a host's main loop does between its own work.
    void run(std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        do
            runOnce(5);
        while (std::chrono::steady_clock::now() < end);
    }

    // Serves what is ready now, waiting at most that long for something to become ready.
    void runOnce(int timeoutMilliseconds = 0)
    {
        std::vector<pollfd> descriptors;
        for (const auto& h : handlers)
            descriptors.push_back({ h.fd, POLLIN, 0 });
        if (::poll(descriptors.data(), descriptors.size(), timeoutMilliseconds) > 0)
            for (const auto& ready : descriptors)
                if ((ready.revents & POLLIN) != 0)
                    // A handler may unregister itself (and others) when it is called.
                    for (const auto h : std::vector<Handler>(handlers))
                        if (h.fd == ready.fd)
                        {
                            h.handler->onFDIsSet(h.fd);
                            break;
                        }

        const auto now = std::chrono::steady_clock::now();
        for (const auto t : std::vector<Timer>(timers))
            if (now - t.last >= t.interval)
            {
                for (auto& timer : timers)
                    if (timer.handler == t.handler)
                        timer.last = now;
                t.handler->onTimer();
            }
    }

private:
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// One editor of a plug-in in a top-level window of the host's connection: opened by the constructor.
class EmbeddedEditor : public Steinberg::IPlugFrame
{
public:
    EmbeddedEditor(::Display* hostDisplay, HostRunLoop& hostRunLoop, Steinberg::IPlugView* plugView)
        : display(hostDisplay), runLoop(hostRunLoop), view(plugView)
    {
        Steinberg::ViewRect size {};
        if (view == nullptr || view->getSize(&size) != Steinberg::kResultOk)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                     static_cast<unsigned int>(std::max(1, size.getWidth())),
                                     static_cast<unsigned int>(std::max(1, size.getHeight())), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        view->setFrame(this);
        attached = view->attached(reinterpret_cast<void*>(window), Steinberg::kPlatformTypeX11EmbedWindowID)
                   == Steinberg::kResultOk;
    }

    ~EmbeddedEditor()
    {
        close(false);
        if (view != nullptr)
            view->release();
    }

    EmbeddedEditor(const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator=(const EmbeddedEditor&) = delete;

    bool isAttached() const { return attached; }

    // The plug-in's own window inside the host's, once it made one; 0 before.
    ::Window getPlugInWindow() const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (window == 0 || XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        const ::Window first = count > 0 ? children[0] : 0;
        if (children != nullptr)
            XFree(children);
        return first;
    }

    // An XEmbed message from the embedder to the plug-in's window, as GtkSocket sends them (4: focus in,
    // 5: focus out).
    void sendXEmbed(long message, long detail = 0) const
    {
        const ::Window plugIn = getPlugInWindow();
        if (plugIn == 0)
            return;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = plugIn;
        event.xclient.message_type = XInternAtom(display, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = message;
        event.xclient.data.l[2] = detail;
        XSendEvent(display, plugIn, False, NoEventMask, &event);
        XFlush(display);
    }

    // Closes the editor as a host does: the plug-in is told first and the window goes after it, or, as some
    // hosts do, the window goes first and the plug-in is told after the host's loop ran once more.
    void close(bool windowFirst)
    {
        if (window != 0 && windowFirst)
        {
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
            runLoop.run(std::chrono::milliseconds(50));
        }
        if (attached)
        {
            view->removed();
            view->setFrame(nullptr);
            attached = false;
        }
        if (window != 0)
        {
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
        }
    }

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* resized, Steinberg::ViewRect* rect) override
    {
        if (window != 0 && rect != nullptr)
            XResizeWindow(display, window, static_cast<unsigned int>(std::max(1, rect->getWidth())),
                          static_cast<unsigned int>(std::max(1, rect->getHeight())));
        return resized->onSize(rect);
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
            return runLoop.queryInterface(iid, object);
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugFrame::iid))
        {
            *object = static_cast<Steinberg::IPlugFrame*>(this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    ::Display* display;
    HostRunLoop& runLoop;
    Steinberg::IPlugView* view;
    ::Window window = 0;
    bool attached = false;
};
} // namespace zolt::testing
