/*
 * Puts a two-parameter front on a full TamberlynProcessor held in reverb. The constructor decodes
 * and parses the four embedded programs once and keeps their values in programValues. After that,
 * a Program change copies one stored set into the inner processor, and a Mix change turns the
 * percentage into dry and reverb levels and mutes through computeMixSettings and applyMixLaw.
 * Every other call goes to the inner processor, some after the base class has stored the value as
 * well. Each program load tells the processor listeners settingsChanged.
 */
#include "product/TamberlynBasicProcessor.h"

#include "embedded/TamberlynBasicProgramTexts.h"
#include "engine/ReverberationParameterIds.h"
#include "foundation/signals/MathEx.h"
#include "product/TamberlynProcessor.h"
#include "ui/editors/TamberlynBasicUI.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace zolt::audio
{
namespace tamberlyn_basic_presets
{
// Each string is copied from the embedded text during static initialisation, so the decoding in
// the constructor works on ready std::string objects.
const std::string platePreset = base64::plate;
const std::string roomPreset = base64::room;
const std::string hallPreset = base64::hall;
const std::string lushHallPreset = base64::lushHall;
} // namespace tamberlyn_basic_presets

namespace
{
namespace ids = reverb_parameters;

// Hall, and any value outside the four named cases, falls through to the hall text, so a cast from
// an out-of-range int still yields a program.
const std::string& programText(TamberlynBasicProcessor::ReverbProgram program)
{
    using Program = TamberlynBasicProcessor::ReverbProgram;
    switch (program)
    {
        case Program::plate: return tamberlyn_basic_presets::platePreset;
        case Program::room: return tamberlyn_basic_presets::roomPreset;
        case Program::lushHall: return tamberlyn_basic_presets::lushHallPreset;
        case Program::hall: break;
    }
    return tamberlyn_basic_presets::hallPreset;
}

std::unique_ptr<juce::XmlElement> parseProgram(const std::string& base64Text)
{
    // 256 is only the starting capacity; the stream grows to hold every decoded byte. Text that is
    // not valid base64 gives null, and so does decoded text in which the parser finds no element.
    juce::MemoryOutputStream bytes(256);
    if (!juce::Base64::convertFromBase64(bytes, base64Text))
        return nullptr;
    return juce::XmlDocument::parse(bytes.toUTF8());
}
} // namespace

const zolt::UUID TamberlynBasicProcessor::m_uuid{ 0x4e2b443b, 0x430a, 0x4853,
                                                  { 0x97, 0xb5, 0x05, 0xfa, 0xaf, 0x7a, 0x52, 0xe7 } };

TamberlynBasicProcessor::TamberlynBasicProcessor()
{
    mix.name = "Mix";
    mix.unit = "%";
    mix.minValue = 0.0f;
    mix.maxValue = 100.0f;
    mix.defaultValue = 100.0f;
    mix.value.store(100.0f);
    mix.decimals = 1;
    mix.scale = ProcessorParameter::linearScale;
    mix.discrete = false;

    program.scale = ProcessorParameter::linearScale;
    program.discrete = true;

    reverb = std::make_unique<TamberlynProcessor>();

    program.initialize("Program", "", { "Plate", "Room", "Hall", "Lush hall" }, ReverbProgram::hall);
    registerParameter(programParameterId, program);
    registerParameter(mixParameterId, mix);

    initializePresetHandling(this);

    // Levels and mutes of the dry and reverb paths belong to the mix law, not to the programs.
    reverb->setPresetParametersToIgnore({ ids::dryLevel, ids::dryMute, ids::reverbLevel, ids::reverbMute });

    // The programs are read here, once: a program change may come on the audio thread.
    for (const auto which : { ReverbProgram::plate, ReverbProgram::room, ReverbProgram::hall, ReverbProgram::lushHall })
        if (const auto document = parseProgram(programText(which)))
            reverb->readPresetValues(*document, programValues[size_t(which)]);

    // Hall matches the default given to program.initialize above, so the parameter and the loaded
    // values agree from the start.
    loadProgram(ReverbProgram::hall);
    // The law holds from the start: a new instance sounds like one restored from its own state.
    applyMixLaw(mix.value.load());
}

TamberlynBasicProcessor::~TamberlynBasicProcessor() = default;

// The square roots split the power between the two paths: at d = 50 both amplitudes are sqrt 0.5,
// whose squares add to 1. At d = 100 the dry amplitude is 0 and dryMute is set; at d = 0 the
// reverb amplitude is 0 and reverbMute is set. For the same amplitude, the reverb path always sits
// 3 dB below the dry path.
TamberlynBasicProcessor::MixSettings TamberlynBasicProcessor::computeMixSettings(float d)
{
    MixSettings settings;
    settings.dryMute = d > 99.9f;
    settings.reverbMute = d < 0.1f;
    settings.reverbLevel = zolt::MathEx::toDecibel(std::sqrt(d / 100.0f), -45.0f) - 3.0f;
    settings.dryLevel = zolt::MathEx::toDecibel(std::sqrt((100.0f - d) / 100.0f), -48.0f);
    return settings;
}

void TamberlynBasicProcessor::applyMixLaw(float requestedMix)
{
    // A damaged state or a host can deliver anything; beyond 100 % the reverb level would keep rising.
    if (std::isnan(requestedMix))
        return;
    // Clamping keeps the square roots real: -5 becomes 0, which mutes the reverb, and 150 becomes
    // 100, which mutes the dry path.
    const MixSettings settings = computeMixSettings(std::clamp(requestedMix, 0.0f, 100.0f));

    // Early reflections are muted together with the reverb, so a Mix near 0 leaves only the dry
    // signal.
    const auto set = [this](int id, float value) { reverb->setParameterValue(id, value, nullptr, true); };
    set(ids::dryMute, settings.dryMute ? 1.0f : 0.0f);
    set(ids::reverbMute, settings.reverbMute ? 1.0f : 0.0f);
    set(ids::earlyReflectionsMute, settings.reverbMute ? 1.0f : 0.0f);
    set(ids::reverbLevel, settings.reverbLevel);
    set(ids::dryLevel, settings.dryLevel);
}

void TamberlynBasicProcessor::setParameterValue(int id, float value, void* source, bool notify)
{
    BaseAudioProcessor::setParameterValue(id, value, source, notify);

    // The base setter has run first, so the Program branch reads the value program now stores
    // rather than the raw float that was passed in.
    if (id == programParameterId)
        loadProgram(program.value.load());
    else if (id == mixParameterId)
        applyMixLaw(value);
}

void TamberlynBasicProcessor::loadProgram(const std::string& base64Text)
{
    loadProgramDocument(parseProgram(base64Text).get());
}

void TamberlynBasicProcessor::loadProgram(ReverbProgram which)
{
    const auto index = size_t(which);
    // An index past the four stored sets falls back to Hall, so a bad enum value never reads past
    // the end of the array.
    reverb->loadPresetValues(programValues[index < programValues.size() ? index : size_t(ReverbProgram::hall)]);
    processorListeners.call([](BaseAudioProcessor::Listener& listener) { listener.settingsChanged(); });
}

void TamberlynBasicProcessor::loadProgramDocument(juce::XmlElement* document)
{
    // A null document, from text that did not decode or parse, leaves the inner processor as it
    // was; listeners are still told.
    if (document != nullptr)
        reverb->loadPresetXml(document);

    processorListeners.call([](BaseAudioProcessor::Listener& listener) { listener.settingsChanged(); });
}

bool TamberlynBasicProcessor::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    // The base class keeps its own copy of the formats, but only the inner processor's answer
    // decides the result.
    BaseAudioProcessor::setFormat(input, output);
    return reverb->setFormat(input, output);
}

void TamberlynBasicProcessor::setEstimatedBlockSize(int blockSize)
{
    BaseAudioProcessor::setEstimatedBlockSize(blockSize);
    // The inner processor is readied for blocks up to this length; its threaded processing size is
    // a separate property of the inner processor.
    reverb->setMaximumBlockSize(blockSize);
}

bool TamberlynBasicProcessor::allowChannelCountChange()
{
    return reverb->allowChannelCountChange();
}

void TamberlynBasicProcessor::reset()
{
    reverb->reset();
}

void TamberlynBasicProcessor::setNonRealtime(bool nonRealtime)
{
    BaseAudioProcessor::setNonRealtime(nonRealtime);
    reverb->setNonRealtime(nonRealtime);
}

double TamberlynBasicProcessor::getTailLengthSeconds()
{
    return reverb->getTailLengthSeconds();
}

Signal32 TamberlynBasicProcessor::process(const Signal32& input, bool bypassed)
{
    // Bypass is handled inside the inner processor as well.
    return reverb->process(input, bypassed);
}

std::string TamberlynBasicProcessor::getName()
{
    return "Tamberlyn Basic 2";
}

zolt::UUID TamberlynBasicProcessor::getUniqueIdentifier()
{
    return m_uuid;
}

bool TamberlynBasicProcessor::hasUserInterface()
{
    return true;
}

ProcessorUI* TamberlynBasicProcessor::createUserInterface()
{
    return new TamberlynBasicUI(this);
}

void TamberlynBasicProcessor::addLevelAnalyzerOutput(BaseAudioWriter* writer)
{
    reverb->addLevelAnalyzerOutput(writer);
}

void TamberlynBasicProcessor::removeLevelAnalyzerOutput(BaseAudioWriter* writer)
{
    reverb->removeLevelAnalyzerOutput(writer);
}
} // namespace zolt::audio
