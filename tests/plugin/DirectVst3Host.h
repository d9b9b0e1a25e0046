#pragma once

// A built VST 3 bundle driven through its own interfaces, as a DAW drives it: the component and the edit
// controller connected to each other, the host's component handler recording what the plug-in tells the host,
// and processing calls that carry the host's parameter changes (IParameterChanges). For what JUCE's hosting
// does not show: whether a plug-in reports an edit (performEdit, which a host records as automation) or asks
// the host to read its values again (restartComponent).

#include "tools/hosting/PlugInFactory.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#pragma GCC diagnostic pop

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zolt::testing
{
// The FUnknown part of a host object that lives on the stack or in a member: no reference counting.
#define ZOLT_HOST_OBJECT(Interface)                                                                                \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override               \
    {                                                                                                             \
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)                                    \
            || Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid))                                          \
        {                                                                                                         \
            *object = static_cast<Interface*>(this);                                                              \
            return Steinberg::kResultOk;                                                                          \
        }                                                                                                         \
        *object = nullptr;                                                                                        \
        return Steinberg::kNoInterface;                                                                           \
    }                                                                                                             \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                                                  \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

// Records every call the plug-in makes on the host's component handler, from any thread.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    ZOLT_HOST_OBJECT(Steinberg::Vst::IComponentHandler)

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        return record("beginEdit " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        return record("performEdit " + std::to_string(id) + " " + juce::String(value, 4).toStdString());
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        return record("endEdit " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        return record("restartComponent " + std::to_string(flags));
    }

    std::vector<std::string> calls() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        recorded.clear();
    }

private:
    Steinberg::tresult record(std::string call)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back(std::move(call));
        return Steinberg::kResultOk;
    }

    mutable std::mutex mutex;
    std::vector<std::string> recorded;
};

// The changes of one parameter within one processing call.
class ParameterQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    ZOLT_HOST_OBJECT(Steinberg::Vst::IParamValueQueue)

    explicit ParameterQueue(Steinberg::Vst::ParamID parameterId) : id(parameterId) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return Steinberg::kInvalidArgument;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        index = getPointCount();
        points.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

// The parameter changes of one processing call, in either direction.
class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    ZOLT_HOST_OBJECT(Steinberg::Vst::IParameterChanges)

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t>(index)].get() : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override
    {
        for (index = 0; index < getParameterCount(); ++index)
            if (queues[static_cast<size_t>(index)]->getParameterId() == id)
                return queues[static_cast<size_t>(index)].get();
        queues.push_back(std::make_unique<ParameterQueue>(id));
        return queues.back().get();
    }

    void clear() { queues.clear(); }

private:
    std::vector<std::unique_ptr<ParameterQueue>> queues;
};

// One instance of a bundle's first audio effect, set up in its default stereo layout, active and processing.
// ok() tells whether all of that worked. Everything is taken down by the destructor.
class DirectVst3Instance
{
public:
    DirectVst3Instance(const juce::File& bundle, double sampleRate, int maximumBlockSize)
        : blockSize(maximumBlockSize)
    {
        using namespace Steinberg;
        if (!library.open(hosting::getModuleOfBundle(bundle).getFullPathName()))
            return;
        entry = reinterpret_cast<bool (*)(void*)>(library.getFunction("ModuleEntry"));
        exit = reinterpret_cast<bool (*)()>(library.getFunction("ModuleExit"));
        const auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(library.getFunction("GetPluginFactory"));
        if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(library.getNativeHandle()))
            return;
        entered = true;
        factory = getFactory();
        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
                factory->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component));
        }
        TUID controllerClass;
        if (component == nullptr || component->initialize(nullptr) != kResultOk
            || component->getControllerClassId(controllerClass) != kResultOk
            || factory->createInstance(controllerClass, Vst::IEditController::iid, reinterpret_cast<void**>(&controller))
                   != kResultOk
            || controller == nullptr || controller->initialize(nullptr) != kResultOk)
            return;

        component->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&componentConnection));
        controller->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&controllerConnection));
        if (componentConnection == nullptr || controllerConnection == nullptr
            || componentConnection->connect(controllerConnection) != kResultOk
            || controllerConnection->connect(componentConnection) != kResultOk)
            return;
        controller->setComponentHandler(&handler);

        if (component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk)
            return;
        Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, maximumBlockSize, sampleRate };
        active = processor->setupProcessing(setup) == kResultOk && component->setActive(true) == kResultOk;
        processing = active && processor->setProcessing(true) == kResultOk;
        for (auto& channel : channels)
            channel.assign(static_cast<size_t>(maximumBlockSize), 0.0f);
    }

    ~DirectVst3Instance()
    {
        if (processing)
            processor->setProcessing(false);
        if (active)
            component->setActive(false);
        if (processor != nullptr)
            processor->release();
        if (controller != nullptr)
            controller->setComponentHandler(nullptr);
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect(controllerConnection);
            controllerConnection->disconnect(componentConnection);
        }
        for (Steinberg::FUnknown* connection : { static_cast<Steinberg::FUnknown*>(componentConnection),
                                                 static_cast<Steinberg::FUnknown*>(controllerConnection) })
            if (connection != nullptr)
                connection->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (entered)
            exit();
    }

    DirectVst3Instance(const DirectVst3Instance&) = delete;
    DirectVst3Instance& operator=(const DirectVst3Instance&) = delete;

    bool ok() const { return processing; }

    // The controller's identifier of the parameter with that title, or kNoParamId.
    Steinberg::Vst::ParamID findParameter(const juce::String& title) const
    {
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == Steinberg::kResultOk
                && juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(
                       info.title)))
                       == title)
                return info.id;
        }
        return Steinberg::Vst::kNoParamId;
    }

    // A new view of the plug-in's editor, which the caller releases; null when it has none.
    Steinberg::IPlugView* createEditorView() { return controller->createView(Steinberg::Vst::ViewType::kEditor); }

    // What the controller holds for the parameter: what the host reads.
    double getParamNormalized(Steinberg::Vst::ParamID id) const { return controller->getParamNormalized(id); }
    // The host keeping the controller up to date with a value it sends to the component.
    void setParamNormalized(Steinberg::Vst::ParamID id, double value) { controller->setParamNormalized(id, value); }

    // One real-time block of silence carrying the host's changes, each at the start of the block.
    void process(const std::vector<std::pair<Steinberg::Vst::ParamID, double>>& changes = {})
    {
        std::vector<Point> points;
        for (const auto& [id, value] : changes)
            points.push_back({ id, 0, value });
        for (auto& channel : channels)
            std::fill(channel.begin(), channel.end(), 0.0f);
        process(blockSize, points);
    }

    // A point of a parameter's automation within a block: the value from that sample on.
    struct Point
    {
        Steinberg::Vst::ParamID id;
        Steinberg::int32 offset;
        double value;
    };

    // One real-time block of numSamples samples (at most the maximum block size) of what the input channels
    // hold, carrying the points in the order given (a parameter's points in the order of their offsets).
    void process(int numSamples, const std::vector<Point>& points)
    {
        using namespace Steinberg;
        inputChanges.clear();
        outputChanges.clear();
        for (const auto& point : points)
        {
            int32 index = 0;
            inputChanges.addParameterData(point.id, index)->addPoint(point.offset, point.value, index);
        }

        float* pointers[2] = { channels[0].data(), channels[1].data() };
        Vst::AudioBusBuffers input{}, output{};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = pointers;

        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
        processor->process(data);
    }

    // The two channels: the input of the next block, the output of the last one.
    float* getChannel(int channel) { return channels[channel].data(); }

    RecordingComponentHandler handler;

private:
    juce::DynamicLibrary library;
    bool (*entry)(void*) = nullptr;
    bool (*exit)() = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    bool active = false;
    bool processing = false;
    int blockSize;
    std::vector<float> channels[2];
    ParameterChanges inputChanges, outputChanges;
};
} // namespace zolt::testing
