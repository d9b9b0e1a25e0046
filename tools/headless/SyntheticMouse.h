#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events made up for a component that is not on the screen, for headless tests and the widget gallery.
namespace zolt::headless
{
// Synthesised mouse events for one component, as JUCE would deliver them: positions relative to the component,
// the press position and time kept from the last press, the left button held between press and release.
class SyntheticMouse
{
public:
    explicit SyntheticMouse(juce::Component& target) : component(target) {}

    void move(juce::Point<int> at, juce::ModifierKeys mods = {}) { component.mouseMove(event(at, mods, 1)); }

    void press(juce::Point<int> at, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        downAt = at;
        component.mouseDown(event(at, held(mods), clicks));
    }

    void drag(juce::Point<int> to, juce::ModifierKeys mods = {}) { component.mouseDrag(event(to, held(mods), 1)); }

    void release(juce::Point<int> at, juce::ModifierKeys mods = {}) { component.mouseUp(event(at, held(mods), 1)); }

    void click(juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        press(at, mods);
        release(at, mods);
    }

    // The second press of a double click, then the double click itself; more clicks count up.
    void doubleClick(juce::Point<int> at, int clicks = 2)
    {
        press(at, {}, clicks);
        component.mouseDoubleClick(event(at, held({}), clicks));
        release(at);
    }

    void wheel(juce::Point<int> at, float deltaX, float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        component.mouseWheelMove(event(at, mods, 1), details);
    }

    void exit(juce::Point<int> at) { component.mouseExit(event(at, {}, 1)); }

private:
    static juce::ModifierKeys held(juce::ModifierKeys mods)
    {
        // A right press carries its own button flag; otherwise the left button is down.
        return mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    }

    juce::MouseEvent event(juce::Point<int> at, juce::ModifierKeys mods, int clicks) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                &component, now, downAt.toFloat(), now, clicks, at != downAt);
    }

    juce::Component& component;
    juce::Point<int> downAt;
};

inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

} // namespace zolt::headless
