/*
 * Places the processor's editor in the plug-in window and keeps the two sizes in step. resized
 * pushes the window's size to the editor, and a resize of the editor itself sets the window's
 * size. The host addresses parameters by their position in the wrapper's list, while the editor
 * knows them by processor id. setControlHighlight maps position to id, and
 * getControlParameterIndex maps id back to position.
 */
#include "plugin/ProcessorEditorWrapper.h"

#include "plugin/ParameterWrapper.h"
#include "plugin/ProcessorWrapper.h"

namespace zolt
{
ProcessorEditorWrapper::ProcessorEditorWrapper(std::unique_ptr<audio::ProcessorUI> editorToHost,
                                               ProcessorWrapper& wrapper)
    : juce::AudioProcessorEditor(wrapper)
    , editor(std::move(editorToHost))
    , processorWrapper(wrapper)
    , processor(wrapper.getBaseAudioProcessor())
{
    editor->setupAsPlugIn();
    // Z-order 0 puts the editor behind anything added later; it is the only child here.
    addAndMakeVisible(*editor, 0);
    editor->addComponentListener(this);
    setSize(editor->getWidth(), editor->getHeight());
}

ProcessorEditorWrapper::~ProcessorEditorWrapper()
{
    // The listener is removed first, so that neither saving the settings nor deleting the editor
    // calls back into this window while it is being destroyed.
    editor->removeComponentListener(this);
    processorWrapper.saveUiProperties(*editor);
    editor.reset();
}

void ProcessorEditorWrapper::paint(juce::Graphics&) {}

void ProcessorEditorWrapper::resized()
{
    editor->setSize(getWidth(), getHeight());
}

void ProcessorEditorWrapper::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == editor.get())
        setSize(editor->getWidth(), editor->getHeight());
}

void ProcessorEditorWrapper::setControlHighlight(ParameterControlHighlightInfo info)
{
    // The host counts the parameters that exist; the editor knows them by processor id.
    const auto& parameters = processorWrapper.getParameters();
    // Positions the wrapper does not have are ignored.
    if (!juce::isPositiveAndBelow(info.parameterIndex, parameters.size()))
        return;

    if (auto* parameter = dynamic_cast<ParameterWrapper*>(parameters[info.parameterIndex]))
        editor->setAutomationHighlight(parameter->getParameterId(), info.isHighlighted, info.suggestedColour);
}

int ProcessorEditorWrapper::getControlParameterIndex(juce::Component& component)
{
    const int id = editor->getControlParameterIndex(&component);
    // A negative id means the component controls no parameter.
    if (id < 0)
        return -1;

    const auto& parameters = processorWrapper.getParameters();
    // A linear search over existing parameters. With processor ids 0, 2 and 5 present, id 5 sits
    // at host index 2.
    for (int index = 0; index < parameters.size(); ++index)
        if (auto* parameter = dynamic_cast<ParameterWrapper*>(parameters[index]))
            if (parameter->getParameterId() == id)
                return index;
    return -1;
}
} // namespace zolt
