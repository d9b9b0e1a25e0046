#pragma once

#include "processing/BaseAudioProcessor.h"
#include "ui/editors/ProcessorUI.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zolt
{
class ProcessorWrapper;

// The plug-in window's content: hosts the processor's editor in plug-in mode, follows its size both ways,
// answers the host's parameter lookup and highlight through it, and has the wrapper keep the editor's
// settings when the window closes. Made by ProcessorWrapper::createEditor, owned by the plug-in framework.
class ProcessorEditorWrapper : public juce::AudioProcessorEditor, public juce::ComponentListener
{
public:
    ProcessorEditorWrapper(std::unique_ptr<audio::ProcessorUI> editorToHost, ProcessorWrapper& wrapper);
    // Saves the editor's persistent settings, then deletes the editor.
    ~ProcessorEditorWrapper() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void setControlHighlight(ParameterControlHighlightInfo info) override;
    int getControlParameterIndex(juce::Component& component) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    audio::ProcessorUI* getEditor() const { return editor.get(); }

private:
    std::unique_ptr<audio::ProcessorUI> editor;
    ProcessorWrapper& processorWrapper;
    // Kept alive while the window is open.
    std::shared_ptr<audio::BaseAudioProcessor> processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProcessorEditorWrapper)
};
} // namespace zolt
