/*
 * Opens a VST 3 module from a bundle, calls its entry function, takes its factory and hands it to
 * a callback, then releases the factory and calls the exit function before the library closes.
 * readFactory uses that path to collect the factory's information and the classes seen through
 * IPluginFactory2. runModuleCycle uses it to make, set up, activate and take down the first audio
 * effect. The factory is valid only inside the callback, and each interface got from
 * queryInterface or createInstance is released before the callback returns.
 */
#include "tools/hosting/PlugInFactory.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace zolt::hosting
{
namespace
{
std::string hexText(const unsigned char* bytes, size_t count)
{
    // Each byte gives two characters, high half first: the byte 0xA7 gives "A7", and a 16-byte
    // TUID gives 32 characters.
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

void readClasses(Steinberg::IPluginFactory& factory, FactoryInformation& information)
{
    using namespace Steinberg;
    IPluginFactory2* factory2 = nullptr;
    // A factory without IPluginFactory2 leaves classes empty, though its vendor, url, email and
    // flags may already be filled.
    if (factory.queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) != kResultOk)
        return;

    for (int32 i = 0; i < factory2->countClasses(); ++i)
    {
        PClassInfo2 info;
        // A class whose information cannot be had is skipped, and the later ones are still read.
        if (factory2->getClassInfo2(i, &info) != kResultOk)
            continue;
        FactoryClass c;
        c.classId = hexText(reinterpret_cast<const unsigned char*>(info.cid), sizeof(TUID));
        c.category = info.category;
        c.name = info.name;
        c.subCategories = info.subCategories;
        c.vendor = info.vendor;
        c.version = info.version;
        c.sdkVersion = info.sdkVersion;
        c.cardinality = info.cardinality;
        c.classFlags = info.classFlags;
        information.classes.push_back(c);
    }
    // Balances the reference that queryInterface added.
    factory2->release();
}

bool activateFirstAudioEffect(Steinberg::IPluginFactory& factory, double sampleRate, int blockSize)
{
    using namespace Steinberg;
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info;
        // Only classes whose category is exactly kVstAudioEffectClass count, and the first such
        // class alone decides the result.
        if (factory.getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;

        Vst::IComponent* component = nullptr;
        // A failed instance returns false at once, without trying any later audio effect class.
        if (factory.createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk
            || component == nullptr)
            return false;

        bool activated = false;
        if (component->initialize(nullptr) == kResultOk)
        {
            Vst::IAudioProcessor* processor = nullptr;
            if (component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) == kResultOk)
            {
                Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
                // setActive(true) is only tried once setupProcessing succeeded, and a successful
                // activation is undone at once so that terminate meets an inactive component.
                activated = processor->setupProcessing(setup) == kResultOk && component->setActive(true) == kResultOk;
                if (activated)
                    component->setActive(false);
                // Released in the reverse order of what was obtained: the processor interface,
                // then terminate, then the component.
                processor->release();
            }
            component->terminate();
        }
        component->release();
        return activated;
    }
    // A factory with no audio effect class gives false.
    return false;
}

// Opens the bundle's module and hands its factory to use, then releases the factory and closes the module
// again. A Linux VST 3 module is entered before its factory is asked for, and left afterwards. False when
// the module cannot be opened or entered, or gives no factory.
template <typename Use>
bool withFactory(const juce::File& bundle, Use&& use)
{
    juce::DynamicLibrary library;
    // The library closes when library goes out of scope, after exit has run.
    if (!library.open(getModuleOfBundle(bundle).getFullPathName()))
        return false;

    using EntryFunction = bool (*)(void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = Steinberg::IPluginFactory* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(library.getFunction("ModuleEntry"));
    const auto exit = reinterpret_cast<ExitFunction>(library.getFunction("ModuleExit"));
    const auto getFactory = reinterpret_cast<FactoryFunction>(library.getFunction("GetPluginFactory"));
    // When entry fails, exit is not called and the module is simply closed.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(library.getNativeHandle()))
        return false;

    auto* factory = getFactory();
    const bool hasFactory = factory != nullptr;
    if (hasFactory)
    {
        use(*factory);
        // Released before exit, so the factory is gone before the module is left.
        factory->release();
    }
    exit();
    // True means only that a factory was given, not that use succeeded, so callers report their
    // own outcome through what use sets.
    return hasFactory;
}
} // namespace

juce::File getModuleOfBundle(const juce::File& bundle)
{
    // Only the Linux x86_64 folder is looked in: "Echo.vst3" gives
    // Echo.vst3/Contents/x86_64-linux/Echo.so.
    return bundle.getChildFile("Contents/x86_64-linux").getChildFile(bundle.getFileNameWithoutExtension() + ".so");
}

FactoryInformation readFactory(const juce::File& bundle)
{
    FactoryInformation information;
    // loaded only says the module opened and gave a factory; vendor and the other fields stay
    // empty when getFactoryInfo fails.
    information.loaded = withFactory(bundle, [&information](Steinberg::IPluginFactory& factory) {
        Steinberg::PFactoryInfo factoryInfo;
        if (factory.getFactoryInfo(&factoryInfo) == Steinberg::kResultOk)
        {
            information.vendor = factoryInfo.vendor;
            information.url = factoryInfo.url;
            information.email = factoryInfo.email;
            information.flags = factoryInfo.flags;
        }
        readClasses(factory, information);
    });
    return information;
}

bool runModuleCycle(const juce::File& bundle, double sampleRate, int blockSize)
{
    bool activated = false;
    // The result of withFactory is not needed: activated stays false when the module cannot be
    // opened.
    withFactory(bundle, [&](Steinberg::IPluginFactory& factory) {
        activated = activateFirstAudioEffect(factory, sampleRate, blockSize);
    });
    return activated;
}
} // namespace zolt::hosting
