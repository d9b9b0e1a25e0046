/*
 * Finds the VST 3 bundle that holds the running code, and the factory preset folder inside it.
 * dladdr on a static object gives the path of the loaded module. getBundleOfModule walks up three
 * folders and checks the Linux bundle layout. getFactoryPresetFolder prefers a per-processor
 * subfolder, but only when the name is a plain file name and that directory exists.
 */
#include "processing/PresetFolders.h"

#include <dlfcn.h>

namespace zolt::presets
{
namespace
{
juce::File getLoadedModuleFile()
{
    // Any address inside this module names the shared object (or program) it was loaded from.
    Dl_info info{};
    // Static, so its address lies inside this module's image; a stack address would belong to no
    // loaded object.
    static const int anchor = 0;

    // dladdr returns 0 for an address in no loaded object; that case and an empty name give an
    // empty File, which getBundleOfModule turns into an empty bundle.
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == 0)
        return {};

    const juce::String path(juce::CharPointer_UTF8(info.dli_fname));

    if (juce::File::isAbsolutePath(path))
        return juce::File(path);

    // A relative module name is resolved against the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}
} // namespace

juce::File getPlugInBundle()
{
    return getBundleOfModule(getLoadedModuleFile());
}

juce::File getBundleOfModule(const juce::File& module)
{
    const auto architectureFolder = module.getParentDirectory();
    const auto contents = architectureFolder.getParentDirectory();
    const auto bundle = contents.getParentDirectory();

    // For /x/Zolt.vst3/Contents/x86_64-linux/Zolt.so the bundle is /x/Zolt.vst3; another
    // architecture folder or a parent without ".vst3" gives an empty File.
    if (module == juce::File() || architectureFolder.getFileName() != "x86_64-linux" ||
        contents.getFileName() != "Contents" || !bundle.hasFileExtension(".vst3"))
        return {};

    return bundle;
}

juce::File getFactoryPresetFolder(const juce::File& bundle, const juce::String& processorFolderName)
{
    if (bundle == juce::File())
        return {};

    const auto presets = bundle.getChildFile("Contents/Resources/Presets");

    // A name such as ".." or "a/b" is never joined to the path, so the lookup cannot leave
    // Presets; it falls back to the shared folder.
    if (isPlainFileName(processorFolderName))
    {
        const auto productPresets = presets.getChildFile(processorFolderName).getChildFile("Presets");

        if (productPresets.isDirectory())
            return productPresets;
    }

    return presets;
}

bool isPlainFileName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    // Iterates code points and rejects both separators, control characters below 0x20, and DEL.
    for (auto character : name)
        if (character == '/' || character == '\\' || character < 0x20 || character == 0x7f)
            return false;

    return true;
}
} // namespace zolt::presets
