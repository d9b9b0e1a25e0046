#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zolt::hosting
{
// The state files of the host program: the framework's state document of a hosted plug-in (the component's
// and the controller's state, in the binary form of juce::AudioProcessor::copyXmlToBinary), whose root names
// the plug-in that saved it in the attributes "plugInName" and "plugInId" (PluginDescription::uniqueId in
// hexadecimal).

// The instance's state as the bytes of a state file.
juce::MemoryBlock makeStateFile(juce::AudioPluginInstance& instance);

// The document of a state file, parsed through the check of untrusted XML (processing/UntrustedXml.h); null
// with the reason in problem when the bytes are no state document: not the framework's binary form, cut short,
// damaged, too large, a text that is not well-formed UTF-8, without the component's state, or with a state
// whose size claims more bytes than its text holds (the framework allocates what the claim says before it
// decodes the text).
std::unique_ptr<juce::XmlElement> readStateFile(const juce::MemoryBlock& bytes, juce::String& problem);

// Whether the document was saved from the plug-in described; savedFrom is then the saving plug-in's name. A
// document that names no plug-in (one saved before the names were stored) counts as the plug-in's own.
bool isStateOf(const juce::XmlElement& document, const juce::PluginDescription& plugIn, juce::String& savedFrom);
} // namespace zolt::hosting
