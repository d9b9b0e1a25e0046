#pragma once

#include "processing/SettingsTestProcessor.h"
#include "ui/UiTestSupport.h"
#include "ui/editors/EditorTestSupport.h"
#include "ui/editors/ProcessorHeaderComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolt::testing
{
// A header with the extension points of a product that uses them.
class ExtendedHeader : public ProcessorHeaderComponent
{
public:
    using ProcessorHeaderComponent::menuCommands;
};

// Logs "<name> <result>" for menu results and "<name> about" for about requests; it may handle the latter, and
// remove itself from a header when told a result.
class HeaderListener : public ProcessorHeaderComponent::Listener
{
public:
    HeaderListener(std::vector<std::string>& sharedLog, std::string listenerName)
        : log(sharedLog)
        , name(std::move(listenerName))
    {
    }

    void menuCommandChosen(int result) override
    {
        log.push_back(name + " " + std::to_string(result));
        if (removeOnCall != nullptr)
            removeOnCall->removeListener(this);
    }

    void aboutRequested(bool& handled) override
    {
        log.push_back(name + " about");
        handled = handled || handles;
    }

    std::vector<std::string>& log;
    std::string name;
    bool handles = false;
    ProcessorHeaderComponent* removeOnCall = nullptr;
};

// The header's control of that name and kind.
template <typename Kind = juce::Button> Kind& findControl(juce::Component& header, const juce::String& name)
{
    for (auto* child : header.getChildren())
        if (child->getName() == name)
            if (auto* found = dynamic_cast<Kind*>(child))
                return *found;
    throw std::runtime_error("no control " + name.toStdString());
}

// A header at the top of a small editor of the tests, on a processor with presets.
class HeaderTest : public UiTest
{
protected:
    HeaderTest()
    {
        ignoreXErrors();
        editor->addAndMakeVisible(header);
        header.setBounds(0, 0, 800, 48);
        header.attach(editor.get());
    }

    ~HeaderTest() override { juce::LocalisedStrings::setCurrentMappings(nullptr); }

    template <typename Kind = juce::Button> Kind& control(const juce::String& name)
    {
        return findControl<Kind>(header, name);
    }

    // A click as the button delivers it: only an enabled button reacts.
    void click(const juce::String& name)
    {
        control(name).triggerClick();
        dispatchPendingMessages();
    }

    std::string presetBox() { return control("currentPresetButton").getButtonText().toStdString(); }

    SettingsTestProcessor processor{ processorNameForTest() };
    std::shared_ptr<EditorLog> log = std::make_shared<EditorLog>();
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor>(&processor, log, 800, 400);
    ExtendedHeader header;
};

} // namespace zolt::testing
