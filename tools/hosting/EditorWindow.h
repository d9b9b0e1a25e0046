#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zolt::hosting
{
// A plug-in's editor in a window of its own on the X display, as a host shows it. The plug-in draws into a
// window of its own inside ours, through its own copy of the framework, so pictures and clicks go through
// the X server: the window is kept off-screen by the server's compositing, so that other windows on the
// display never cover what is grabbed, and clicks are sent to the plug-in's window directly.
//
// Message thread only. The host's message loop must run for the plug-in's window to appear, paint and take
// events (the plug-in's events come through the host's run loop).
class EditorWindow
{
public:
    // Whether an X display can be opened (DISPLAY names one that answers).
    static bool isDisplayAvailable();

    // Opens the editor of the instance; isOpen tells whether that worked (an instance without an editor, no
    // display).
    explicit EditorWindow(juce::AudioPluginInstance& instance);
    // Closes the editor, as a host closes a plug-in window.
    ~EditorWindow();

    bool isOpen() const;
    juce::AudioProcessorEditor* getEditor() const;

    // The plug-in's own window inside ours, once it is shown: its bounds relative to our window. Empty
    // before that.
    juce::Rectangle<int> getPlugInWindowBounds() const;

    // Our window's content as the X server holds it, the plug-in's drawing included; a null image when the
    // window is not shown.
    juce::Image grab() const;

    // A left click at a position in the plug-in's window, sent to that window as a press and a release.
    // False when the plug-in has no window yet.
    bool click(juce::Point<int> position) const;

private:
    struct XConnection;
    class Frame;

    // Declared first, so that the window goes before the connection does.
    std::unique_ptr<XConnection> x;
    std::unique_ptr<Frame> frame;

    JUCE_DECLARE_NON_COPYABLE(EditorWindow)
};
} // namespace zolt::hosting
