#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zolt::hosting
{
// One class of a VST 3 module's factory, as a host's scanner reads it.
struct FactoryClass
{
    std::string classId; // 32 upper-case hexadecimal digits: the identifier's bytes in order
    std::string category, name, subCategories, vendor, version, sdkVersion;
    int cardinality = 0;
    std::uint32_t classFlags = 0;
};

struct FactoryInformation
{
    bool loaded = false;
    std::string vendor, url, email;
    int flags = 0; // the factory flags; 16 (Unicode) for VST 3 plug-ins
    std::vector<FactoryClass> classes;
};

// The module of a bundle: <name>.vst3/Contents/x86_64-linux/<name>.so
juce::File getModuleOfBundle(const juce::File& bundle);

// Opens the bundle's module, reads its factory and closes it again; loaded is false when that fails.
FactoryInformation readFactory(const juce::File& bundle);

// As a host that checks a plug-in and puts it away: opens the bundle's module, makes an instance of its
// first audio effect, sets it up at the rate and block size in its default bus layout and activates it
// (the plug-in prepares all that playing needs), then takes everything down and closes the module. False
// when a step fails.
bool runModuleCycle(const juce::File& bundle, double sampleRate, int blockSize);
} // namespace zolt::hosting
