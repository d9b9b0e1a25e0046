#pragma once

// The checks every built plug-in bundle passes when a host loads it through JUCE's VST 3 hosting. A test
// program includes this file once and instantiates HostedPlugInTest with the expectations of its bundle.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zolt::testing
{
struct ExpectedParameter
{
    std::string name;
    int numSteps;            // 0 for a continuous parameter
    std::string defaultText; // the text of the default value
};

struct HostedPlugInExpectations
{
    std::string label; // names the instantiation
    std::string module;
    std::string className;
    std::string version;
    std::uint32_t pluginCode;
    std::uint32_t versionCode;
    std::string componentClassId;  // 32 hexadecimal digits
    std::string controllerClassId; // 32 hexadecimal digits
    std::vector<ExpectedParameter> parameters; // in host order, without the framework's bypass
    int stateParameterCount;                   // records in the processor's binary state
    std::string presetName;                    // the current preset name after loading
    // Normalised values, by parameter name, that differ from the defaults.
    std::vector<std::pair<std::string, float>> settings;
    // Below which the tail of a new instance may not lie; 0 for a processor without a tail.
    double shortestTail = 0.0;
};

inline void PrintTo(const HostedPlugInExpectations& expectations, std::ostream* stream)
{
    *stream << expectations.label;
}

class HostedPlugInTest : public ::testing::TestWithParam<HostedPlugInExpectations>
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    juce::File bundle() const { return bundleOfModule(GetParam().module.c_str()); }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadPlugIn(bundle(), sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay(sampleRate, blockSize);
        return instance;
    }

    // The expectation's settings, passed on to the plug-in by one processed block.
    void applySettings(juce::AudioPluginInstance& instance)
    {
        for (const auto& [name, value] : GetParam().settings)
        {
            auto* parameter = findParameter(instance, name);
            ASSERT_NE(parameter, nullptr) << name;
            parameter->setValueNotifyingHost(value);
        }
        processInBlocks(instance, testSignal(2, blockSize), blockSize);
    }

    std::vector<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& instance)
    {
        return getOwnParameters(instance);
    }

    // The normalised values of the plug-in's own parameters, in their order.
    std::vector<float> ownValues(juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;
        for (auto* parameter : ownParameters(instance))
            values.push_back(parameter->getValue());
        return values;
    }

    static juce::AudioBuffer<float> testSignal(int channels, int samples)
    {
        return makeTestSignal(TestSignal::noise, channels, samples, sampleRate);
    }

    PrivateUserFolders folders;
};

TEST_P(HostedPlugInTest, TheFactoryPresentsTheProductsIdentity)
{
    const auto& expected = GetParam();
    const auto factory = readFactory(bundle());
    ASSERT_TRUE(factory.loaded);
    EXPECT_EQ(factory.vendor, "Zolt Digital");
    EXPECT_EQ(factory.flags, 16); // Unicode class information
    ASSERT_EQ(factory.classes.size(), 2u);

    const std::pair<const char*, std::string> classes[] = { { "Audio Module Class", expected.componentClassId },
                                                            { "Component Controller Class",
                                                              expected.controllerClassId } };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& c = factory.classes[i];
        EXPECT_EQ(c.category, classes[i].first);
        EXPECT_EQ(c.classId, classes[i].second) << c.category;
        EXPECT_EQ(c.name, expected.className);
        EXPECT_EQ(c.subCategories, "Fx|Reverb");
        EXPECT_EQ(c.vendor, "Zolt Digital");
        EXPECT_EQ(c.version, expected.version);
        EXPECT_EQ(c.sdkVersion, "VST 3.7.2"); // the framework's SDK
        EXPECT_EQ(c.cardinality, 0x7FFFFFFF); // any number of instances
        EXPECT_EQ(c.classFlags, 0u);
    }

    const auto description = describePlugIn(bundle());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->name, juce::String(expected.className));
    EXPECT_EQ(description->manufacturerName, "Zolt Digital");
    EXPECT_EQ(description->version, juce::String(expected.version));
    EXPECT_FALSE(description->isInstrument);
    EXPECT_EQ(description->numInputChannels, 2);
    EXPECT_EQ(description->numOutputChannels, 2);
}

TEST_P(HostedPlugInTest, AcceptsMonoAndStereoAndRefusesMoreChannels)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->releaseResources();

    using Set = juce::AudioChannelSet;
    const auto layout = [](const Set& input, const Set& output) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add(input);
        l.outputBuses.add(output);
        return l;
    };
    EXPECT_TRUE(instance->checkBusesLayoutSupported(layout(Set::stereo(), Set::stereo())));
    EXPECT_TRUE(instance->checkBusesLayoutSupported(layout(Set::mono(), Set::mono())));
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layout(Set::create5point1(), Set::create5point1())));
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layout(Set::stereo(), Set::createLCR())));
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layout(Set::createLCR(), Set::stereo())));

    // A mono set-up processes mono.
    ASSERT_TRUE(instance->setBusesLayout(layout(Set::mono(), Set::mono())));
    instance->prepareToPlay(sampleRate, blockSize);
    EXPECT_TRUE(isFinite(processInBlocks(*instance, testSignal(1, 4 * blockSize), blockSize)));
}

TEST_P(HostedPlugInTest, ParametersAndLatency)
{
    const auto& expected = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);

    const auto parameters = ownParameters(*instance);
    ASSERT_EQ(parameters.size(), expected.parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected.parameters[i];
        EXPECT_EQ(parameters[i]->getName(100), juce::String(e.name));
        if (e.numSteps > 0)
        {
            EXPECT_EQ(parameters[i]->getNumSteps(), e.numSteps) << e.name;
            EXPECT_TRUE(parameters[i]->isDiscrete()) << e.name;
        }
        EXPECT_EQ(parameters[i]->getCurrentValueAsText(), juce::String(e.defaultText)) << e.name;
        EXPECT_EQ(parameters[i]->getText(parameters[i]->getDefaultValue(), 100), juce::String(e.defaultText))
            << e.name;
    }

    EXPECT_EQ(instance->getLatencySamples(), 0);
    if (GetParam().shortestTail > 0.0)
        EXPECT_GT(instance->getTailLengthSeconds(), GetParam().shortestTail);
    else
        EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
}

TEST_P(HostedPlugInTest, TheStateIsTheBlobInsideAVst2CompatibleChunk)
{
    const auto& expected = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    applySettings(*instance);

    const Vst2CompatibleState state(getComponentState(*instance));
    ASSERT_TRUE(state.hasHeaders());
    EXPECT_EQ(state.bankVersion(), 2u);
    EXPECT_EQ(state.fxId(), expected.pluginCode);
    EXPECT_EQ(state.fxVersion(), expected.versionCode);
    EXPECT_EQ(state.chunkSize(), state.bytes.size() - 176);

    // Magic, plug-in code and version code; the processor's records; the marker and the preset name.
    const auto blob = state.plugInState();
    const auto n = static_cast<size_t>(expected.stateParameterCount);
    ASSERT_EQ(blob.size(), 12 + 4 + 8 * n + 8 + 4 + expected.presetName.size());
    EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "TLOZ");
    EXPECT_EQ(littleEndianAt(blob, 4), expected.pluginCode);
    EXPECT_EQ(littleEndianAt(blob, 8), expected.versionCode);
    EXPECT_EQ(littleEndianAt(blob, 12), n);
    for (size_t id = 0; id < n; ++id)
        EXPECT_EQ(littleEndianAt(blob, 16 + 8 * id), id);
    EXPECT_EQ(Bytes(blob.begin() + 16 + 8 * static_cast<long>(n), blob.begin() + 24 + 8 * static_cast<long>(n)),
              (Bytes{ 0x3F, 0x47, 0x43, 0x09, 0x4A, 0xAF, 0x04, 0x87 }));
    EXPECT_EQ(littleEndianAt(blob, 24 + 8 * n), expected.presetName.size());
    EXPECT_EQ(std::string(blob.begin() + 28 + 8 * static_cast<long>(n), blob.end()), expected.presetName);
}

TEST_P(HostedPlugInTest, ASecondInstanceRestoredFromTheStateSoundsTheSame)
{
    auto first = load();
    auto restored = load();
    ASSERT_TRUE(first != nullptr && restored != nullptr);
    applySettings(*first);

    juce::MemoryBlock state;
    first->getStateInformation(state);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const auto firstParameters = ownParameters(*first);
    const auto restoredParameters = ownParameters(*restored);
    for (size_t i = 0; i < firstParameters.size(); ++i)
        EXPECT_EQ(restoredParameters[i]->getValue(), firstParameters[i]->getValue())
            << firstParameters[i]->getName(100);

    // Rendered offline, as a host renders a mix-down: the processing starts afresh in offline mode, and the
    // output may then depend on nothing but the input, the settings and the state.
    const auto input = makeTestSignal(TestSignal::burst, 2, static_cast<int>(sampleRate), sampleRate);
    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto* instance : { first.get(), restored.get() })
    {
        instance->releaseResources();
        instance->setNonRealtime(true);
        instance->prepareToPlay(sampleRate, blockSize);
        outputs.push_back(render(*instance, input, static_cast<int>(2 * sampleRate), blockSize).output);
    }
    EXPECT_GT(outputs[0].getMagnitude(0, outputs[0].getNumSamples()), 0.01f);

    // Sample for sample, up to the rounding of a different processing history (the two instances took their
    // settings in differently): 100 dB below the peak.
    const float peak = outputs[0].getMagnitude(0, outputs[0].getNumSamples());
    for (int c = 0; c < outputs[0].getNumChannels(); ++c)
        for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            ASSERT_NEAR(outputs[1].getSample(c, i), outputs[0].getSample(c, i), 1.0e-5f * peak)
                << "channel " << c << " sample " << i;
}

TEST_P(HostedPlugInTest, DamagedStatesLeaveAWorkingInstance)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    applySettings(*instance);
    const auto good = getComponentState(*instance);
    const Vst2CompatibleState goodState(good);
    const auto blob = goodState.plugInState();
    const auto goodValues = ownValues(*instance);

    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto randomBytes = [&](size_t count) {
        Bytes bytes(count);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(byte(random));
        return bytes;
    };

    std::vector<Bytes> states;
    for (size_t length = 0; length < blob.size(); ++length)
        states.push_back(Vst2CompatibleState::wrap(good, Bytes(blob.begin(), blob.begin() + static_cast<long>(length))));
    for (int i = 0; i < 40; ++i)
    {
        auto randomState = randomBytes(static_cast<size_t>(1 + i * 7));
        randomState[0] = 0; // no VST 2 or VST 3 preset header by chance
        states.push_back(randomState);
        states.push_back(Vst2CompatibleState::wrap(good, randomBytes(static_cast<size_t>(i * 5))));

        auto extended = blob;
        const auto tail = randomBytes(static_cast<size_t>(1 + i));
        extended.insert(extended.end(), tail.begin(), tail.end());
        states.push_back(Vst2CompatibleState::wrap(good, extended));

        auto flipped = blob;
        flipped[static_cast<size_t>(i) % flipped.size()] ^= 0x5A;
        states.push_back(Vst2CompatibleState::wrap(good, flipped));
    }

    const auto input = testSignal(2, blockSize);
    for (const auto& state : states)
    {
        setComponentState(*instance, state);
        ASSERT_TRUE(isFinite(processInBlocks(*instance, input, blockSize)));
    }

    setComponentState(*instance, good);
    processInBlocks(*instance, input, blockSize);
    const auto parameters = ownParameters(*instance);
    for (size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(parameters[i]->getValue(), goodValues[i]) << parameters[i]->getName(100);
}

// The component state framed as a VST 3 preset file, as some hosts pass a whole preset file to the
// component: header ("VST3", version, class id, offset of the chunk list), the state, then the chunk list
// with one "Comp" entry (offset and size, 64 bits each).
inline Bytes asVst3PresetFile(const Bytes& componentState)
{
    Bytes file;
    const auto append = [&file](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    const auto appendText = [&file](const char* text) {
        for (; *text != 0; ++text)
            file.push_back(static_cast<unsigned char>(*text));
    };
    appendText("VST3");
    append(1, 4);
    appendText("00000000000000000000000000000000"); // class id
    append(48 + componentState.size(), 8);
    for (const auto byte : componentState)
        file.push_back(byte);
    appendText("List");
    append(1, 4);
    appendText("Comp");
    append(48, 8);
    append(componentState.size(), 8);
    return file;
}

// Damaged copies of the given states, made the ways a broken host, file or transfer damages data: bytes
// changed, length and count fields (32 bits in either byte order, 64 bits) set to values that reach past
// the data or wrap around, the data cut short, bytes inserted or removed.
inline std::vector<Bytes> damagedCopies(const std::vector<Bytes>& originals, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    const auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const std::uint64_t extremes[] = { 0,          1,          8,          0x7f,       0xa0,
                                       0xff,       0x7fffffff, 0x80000000, 0xfffffff0, 0xffffffff,
                                       ~0ULL,      1ULL << 40, 0x8000000000000000ULL };

    std::vector<Bytes> copies;
    while (copies.size() < count)
    {
        Bytes bytes = originals[below(originals.size())];
        if (bytes.size() < 8)
            continue;
        const size_t at = below(bytes.size() - 7);
        const std::uint64_t value = below(2) == 0 ? extremes[below(std::size(extremes))] : random();
        switch (copies.size() % 6)
        {
            case 0:
                for (size_t n = 1 + below(4); n > 0; --n)
                    bytes[below(bytes.size())] = static_cast<unsigned char>(random());
                break;
            case 1:
                for (int i = 0; i < 4; ++i) // little-endian
                    bytes[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
                break;
            case 2:
                for (int i = 0; i < 4; ++i) // big-endian
                    bytes[at + size_t(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
                break;
            case 3:
                for (int i = 0; i < 8; ++i)
                    bytes[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
                break;
            case 4:
                bytes.resize(below(bytes.size()));
                if (!bytes.empty())
                    bytes[below(bytes.size())] ^= static_cast<unsigned char>(1 + below(255));
                break;
            default:
            {
                const auto n = static_cast<long>(1 + below(16));
                if (below(2) == 0)
                    bytes.erase(bytes.begin() + static_cast<long>(at),
                                bytes.begin() + std::min<long>(static_cast<long>(at) + n, static_cast<long>(bytes.size())));
                else
                    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<size_t>(n),
                                 static_cast<unsigned char>(random()));
                break;
            }
        }
        copies.push_back(std::move(bytes));
    }
    return copies;
}

TEST_P(HostedPlugInTest, EveryPrefixAndThousandsOfDamagedCopiesOfASavedStateLeaveAWorkingInstance)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    applySettings(*instance);
    const auto good = getComponentState(*instance);
    ASSERT_TRUE(Vst2CompatibleState(good).hasHeaders());
    const auto settings = ownValues(*instance);

    // The forms a host may hand over, all of them read: the chunk as saved, the bank without its "VstW"
    // header, and the chunk inside a VST 3 preset file.
    const Bytes bank(good.begin() + Vst2CompatibleState::vstwSize, good.end());
    const std::vector<Bytes> forms{ good, bank, asVst3PresetFile(good) };
    for (size_t i = 0; i < forms.size(); ++i)
    {
        auto fresh = load();
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(ownValues(*fresh), settings);
        setComponentState(*fresh, forms[i]);
        EXPECT_EQ(ownValues(*fresh), settings) << "form " << i;
    }

    std::vector<Bytes> states;
    for (const auto& form : forms)
        for (size_t length = 0; length < form.size(); ++length)
            states.emplace_back(form.begin(), form.begin() + static_cast<long>(length));
    const auto damaged = damagedCopies(forms, 3000, 17);
    states.insert(states.end(), damaged.begin(), damaged.end());

    const auto input = testSignal(2, blockSize);
    for (size_t i = 0; i < states.size(); ++i)
    {
        setComponentState(*instance, states[i]);
        ASSERT_TRUE(isFinite(processInBlocks(*instance, input, blockSize))) << "state " << i;
    }

    setComponentState(*instance, good);
    EXPECT_EQ(ownValues(*instance), settings);
}

TEST_P(HostedPlugInTest, AutomationOfEveryParameterAtEveryBlockKeepsTheOutputFinite)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto parameters = ownParameters(*instance);

    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const auto output = processInBlocks(*instance, testSignal(2, 3 * 48000), { 1, 512, 7, 128, 333, 64, 500 },
                                        [&](int) {
                                            for (auto* parameter : parameters)
                                                parameter->setValueNotifyingHost(value(random));
                                        });
    EXPECT_TRUE(isFinite(output));
}
} // namespace zolt::testing
