#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

// A place where a docking container may put a component. The values 0 to 4 have no names: this program
// has no docking container, and its components accept every position.
enum DockPosition : int
{
};

// The component base of the analyzers: a component with an untranslated name and the dock positions it
// accepts.
class DockableComponent : public juce::Component
{
public:
    DockableComponent() : juce::Component(juce::String()) {}

    // Untranslated; the component's own name is the translated form.
    juce::String dockName;
    std::set<DockPosition> allowedPositions { DockPosition(0), DockPosition(1), DockPosition(2), DockPosition(3),
                                              DockPosition(4) };
};
