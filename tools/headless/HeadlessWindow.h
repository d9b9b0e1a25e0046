#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolt::headless
{
// A top-level component on a window of its own that exists only in memory: no display is needed, yet its
// children can take the keyboard focus and feel the mouse as on a real window. The tests and the widget gallery
// use it to show controls hovered, pressed and focused.
class HeadlessWindow : public juce::Component
{
public:
    explicit HeadlessWindow(int width, int height)
    {
        setSize(width, height);
        setVisible(true);
        addToDesktop(0);
    }
    ~HeadlessWindow() override
    {
        // The mouse leaves and the focus goes before the window does.
        moveMouseTo({ -1000.0f, -1000.0f });
        giveAwayKeyboardFocus();
        removeFromDesktop();
    }

    // The mouse hovers over a point of the component (a child of this window), its centre by default.
    void hover(juce::Component& component) { hover(component, component.getLocalBounds().getCentre()); }
    void hover(juce::Component& component, juce::Point<int> point)
    {
        moveMouseTo(getLocalPoint(&component, point).toFloat());
    }
    // The left button goes down over a point of the component, its centre by default, and stays down.
    void press(juce::Component& component) { press(component, component.getLocalBounds().getCentre()); }
    void press(juce::Component& component, juce::Point<int> point)
    {
        hover(component, point);
        send(lastPosition, juce::ModifierKeys::leftButtonModifier);
    }
    // The button comes up and the mouse moves away from every child.
    void release()
    {
        send(lastPosition, 0);
        moveMouseTo({ -1000.0f, -1000.0f });
    }
    static void focus(juce::Component& component)
    {
        component.setWantsKeyboardFocus(true);
        component.grabKeyboardFocus();
    }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        explicit Peer(juce::Component& owner) : ComponentPeer(owner, 0) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible(bool) override {}
        void setTitle(const juce::String&) override {}
        void setBounds(const juce::Rectangle<int>& newBounds, bool) override
        {
            bounds = newBounds;
            handleMovedOrResized();
        }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        using ComponentPeer::localToGlobal;
        using ComponentPeer::globalToLocal;
        void setMinimised(bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen(bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon(const juce::Image&) override {}
        bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop(bool) override { return false; }
        void toFront(bool) override {}
        void toBehind(ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint(const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha(float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }

    private:
        void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}

        juce::Rectangle<int> bounds;
    };

    juce::ComponentPeer* createNewPeer(int, void*) override { return new Peer(*this); }

    void moveMouseTo(juce::Point<float> position) { send(position, 0); }
    void send(juce::Point<float> position, int buttons)
    {
        lastPosition = position;
        if (auto* peer = getPeer())
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(buttons),
                                   juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    }

    juce::Point<float> lastPosition;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace zolt::headless
