#pragma once

#include "foundation/PropertyContainer.h"
#include "foundation/UUID.h"
#include "foundation/signals/Signal.h"
#include "processing/AudioFormat.h"
#include "processing/ListenerList.h"
#include "processing/ProcessingInfo.h"
#include "processing/ProcessorParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zolt::files
{
class InputStream;
class OutputStream;
} // namespace zolt::files

namespace zolt::audio
{
class ProcessorUI;

// The interface every processor implements: an input and an output format, parameters addressed by id,
// block processing, a binary state, an identity and an optional editor. Host bridge, settings manager and
// editors talk to processors only through it and through its Listener.
class BaseAudioProcessor : public zolt::PropertyContainer
{
public:
    // Told about parameter changes, gestures, bulk changes and format changes, on the thread that caused
    // them (host automation arrives on the audio thread). Listeners that must ignore their own changes
    // compare the source with themselves.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void parameterChanged(int id, float value, void* source) {}
        virtual void parameterStartGesture(int id) {}
        virtual void parameterEndGesture(int id) {}
        // Many values changed at once (state load, preset, reset, undo).
        virtual void settingsChanged() {}
        virtual void formatChanged(const AudioFormat& input, const AudioFormat& output) {}
    };

    BaseAudioProcessor() = default;
    ~BaseAudioProcessor() override = default;

    BaseAudioProcessor(const BaseAudioProcessor&) = delete;
    BaseAudioProcessor& operator=(const BaseAudioProcessor&) = delete;

    // Stores the formats and tells the listeners when they differ from the stored ones; always true.
    virtual bool setFormat(const AudioFormat& input, const AudioFormat& output);
    virtual void setEstimatedBlockSize(int blockSize);
    virtual ProcessingInfo getProcessingInfo();
    virtual int getNumOfInputs();
    virtual int getNumOfOutputs();
    // False when input and output must have the same channel count.
    virtual bool allowChannelCountChange();

    // Parameters by id. Ids outside the parameter list throw std::out_of_range ("Parameter index");
    // hasParameter, getParameterDescription and formatParameterValue answer without throwing.
    virtual void getParameterRange(int id, float& minimum, float& maximum);
    virtual bool hasParameter(int id);
    virtual float getParameterValue(int id);
    // Keeps the value only when it differs from the stored one by more than half a display step; then, with
    // notify, tells every listener the requested value and the source (the source included).
    virtual void setParameterValue(int id, float value, void* source, bool notify);
    // Brackets setParameterValue (null source, notify) with the start and end of a gesture.
    virtual void setParameterValueAndNotifyAsGesture(int id, float value);
    virtual void resetParameterValue(int id);
    virtual ParameterDescription getParameterDescription(int id);
    virtual std::string formatParameterValue(int id, float value);
    virtual int getNumOfParameters();

    virtual void reset();
    // Told by the host whether it processes offline (a render) rather than in real time; called on any thread,
    // also once per block. Offline, a processor makes its output depend only on its input, settings and state.
    virtual void setNonRealtime(bool nonRealtime);
    // How long the output rings on once the input has gone silent, in seconds: 0 for no tail, infinity for one
    // that never ends. Asked from the host's thread, not during processing; the base has no tail.
    virtual double getTailLengthSeconds();
    bool isNonRealtime() const { return nonRealtimeProcessing.load(); }
    virtual void flush();
    virtual void setProcessingPosition(std::int64_t samplePosition);
    // Runs the bus form with one input and returns its first output (shares the input's samples here).
    virtual Signal32 process(const Signal32& input, bool bypassed);
    // The outputs become copies of the inputs.
    virtual void process(const std::vector<Signal32>& inputs, std::vector<Signal32>& outputs, bool bypassed);
    virtual bool analyze(const Signal32& signal, bool flag);

    // Writes the parameter count and one (id, value) record per id, gaps as 0; always true.
    virtual bool saveState(std::shared_ptr<zolt::files::OutputStream> stream);
    // Applies the records in stream order without notifying, then tells the listeners settingsChanged.
    // False when a parameter call ran out of range or the stream held fewer whole records than it announced;
    // the whole records before that point stay applied.
    virtual bool loadState(std::shared_ptr<zolt::files::InputStream> stream);

    virtual std::string getName();
    virtual zolt::UUID getUniqueIdentifier();
    virtual bool hasUserInterface();
    // A new editor owned by the caller, or null.
    virtual ProcessorUI* createUserInterface();

    // Registration happens on the message thread while any thread may be notifying.
    void addListener(Listener* listener);
    // Removes every registration of the listener; once it returns, no notification reaches it any more,
    // also not one that another thread was in the middle of.
    void removeListener(Listener* listener);
    // The property listeners of the container stay reachable beside the processor listeners.
    using PropertyContainer::addListener;
    using PropertyContainer::removeListener;

    const AudioFormat& getInputFormat() const { return inputFormat; }
    const AudioFormat& getOutputFormat() const { return outputFormat; }

    // Announces the custom-data block of the binary state.
    static constexpr std::uint64_t customDataMarker = 0x96A005EB045DD0AFull;

    AudioFormat inputFormat;
    AudioFormat outputFormat;
    // The host's maximum block size, -1 until it is known.
    int estimatedBlockSize = -1;
    // False while a preset is being loaded; processing may skip work meanwhile.
    bool ready = true;
    std::atomic<bool> nonRealtimeProcessing { false };
    // Indexed by parameter id; null entries are gaps. Filled by the concrete constructor, fixed afterwards;
    // the parameters belong to the concrete processor.
    std::vector<ProcessorParameter*> parameters;
    ListenerList<Listener> processorListeners;

protected:
    // Registers a parameter owned by the concrete processor under its id, growing the list as needed.
    void registerParameter(int id, ProcessorParameter& parameter);

    // Throws std::out_of_range ("Parameter index") for an id outside the parameter list.
    void checkParameterIndex(int id) const;
};
} // namespace zolt::audio
