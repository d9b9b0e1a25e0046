// zolt_vst3_host: a command-line VST 3 host. It lists a bundle's identity, parameters and programs, renders
// a WAV file or a generated test signal through the plug-in with parameters set by name, takes a picture of
// the plug-in's editor, and saves and restores the plug-in's state. Run without arguments for its usage.

#include "foundation/File.h"
#include "processing/UntrustedXml.h"
#include "tools/hosting/AudioFileCheck.h"
#include "tools/hosting/AvailableMemory.h"
#include "tools/hosting/EditorWindow.h"
#include "tools/hosting/InputFiles.h"
#include "tools/hosting/InterruptedOutput.h"
#include "tools/hosting/OutputFiles.h"
#include "tools/hosting/PlugInFactory.h"
#include "tools/hosting/PlugInLoading.h"
#include "tools/hosting/Rendering.h"
#include "tools/hosting/StateFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

namespace
{
using namespace zolt::hosting;

const char* const usage = R"(usage: zolt_vst3_host <bundle.vst3> [options]

  --list                 print the identity, buses, parameters and programs (what happens when nothing
                         is rendered or saved)
  --render <out.wav>     process audio and write the result (32-bit float WAV)
  --input <in.wav>       the audio to process: a WAV or AIFF file, mono or stereo (default: a generated
                         signal)
  --signal <kind>        the generated signal: burst (default), impulse, noise or sine
  --length <seconds>     length of the generated signal (default 1)
  --tail <seconds>       silence processed after the input (default 3)
  --rate <hz>            sample rate (default 48000, or the input file's rate)
  --block <samples>      block size (default 512)
  --set <name>=<value>   a parameter by name: a choice ("Program=Hall") or a plain value ("Mix=40");
                         may be repeated
  --load-state <file>    restore a state saved with --save-state first
  --save-state <file>    save the state after the settings (and the render)
  --screenshot <out.png> open the plug-in's editor, play the first second of the input through the plug-in
                         in real time and save a picture of the editor (needs an X display, for example
                         under xvfb-run)

A render prints the output's peak level, its tail length (how long it stays within 60 dB of its peak
after the input ends) and the CPU time the plug-in took per second of audio; an output with samples that
are not finite (NaN or infinite) is written, said to be so, and ends the program with exit code 1.
)";

struct Options
{
    juce::File bundle;
    bool list = false;
    juce::File renderFile, inputFile, loadStateFile, saveStateFile, screenshotFile;
    TestSignal signal = TestSignal::burst;
    double lengthSeconds = 1.0;
    double tailSeconds = 3.0;
    double sampleRate = 0.0; // 0: not given
    int blockSize = 512;
    juce::StringArray settings;
};

// The highest rate offered: eight times 96 kHz, beyond any audio interface.
constexpr double maximumSampleRate = 768000.0;
// A state file is read only up to the size of the largest text the XML check lets through.
constexpr juce::int64 maximumStateFileBytes = juce::int64(zolt::maximumXmlBytes) + 9;

int fail(const juce::String& message)
{
    std::cerr << "zolt_vst3_host: " << message << std::endl;
    return 1;
}

// Whether numSamples in each channel fit the framework's buffers, which count their samples in an int.
// Otherwise error says why.
bool fitsARender(double numSamples, const juce::String& what, juce::String& error)
{
    if (numSamples <= double(std::numeric_limits<int>::max()))
        return true;
    error = what + " makes " + juce::String(static_cast<juce::int64>(numSamples)) + " samples, more than the "
            + juce::String(std::numeric_limits<int>::max()) + " a render can hold";
    return false;
}

// Whether the process can take that many bytes more. Otherwise error says why.
bool fitsInMemory(double bytes, const juce::String& what, juce::String& error)
{
    const auto available = static_cast<double>(getAvailableMemory());
    if (bytes <= available)
        return true;
    error = what + " needs " + describeBytes(bytes) + " of memory, more than the " + describeBytes(available)
            + " available to the process";
    return false;
}

juce::String describeLength(const char* option, double seconds, double sampleRate)
{
    return juce::String(option) + " " + juce::String(seconds) + " at " + juce::String(sampleRate) + " Hz";
}

bool parseOptions(const juce::StringArray& arguments, Options& options, juce::String& error)
{
    if (arguments.isEmpty())
    {
        error = "no bundle given";
        return false;
    }
    options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(arguments[0]);

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const auto value = hasValue ? arguments[i + 1] : juce::String();
        const auto file = [&] { return juce::File::getCurrentWorkingDirectory().getChildFile(value); };

        if (option == "--list")
        {
            options.list = true;
            continue;
        }
        if (!hasValue)
        {
            error = option + " needs a value";
            return false;
        }
        ++i;
        if (option == "--render")
            options.renderFile = file();
        else if (option == "--input")
            options.inputFile = file();
        else if (option == "--load-state")
            options.loadStateFile = file();
        else if (option == "--save-state")
            options.saveStateFile = file();
        else if (option == "--screenshot")
            options.screenshotFile = file();
        else if (option == "--signal")
        {
            if (!parseTestSignal(value, options.signal))
            {
                error = "unknown signal " + value;
                return false;
            }
        }
        else if (option == "--length" || option == "--tail")
        {
            const double number = value.getDoubleValue();
            if (!(number > 0.0 || (option == "--tail" && number == 0.0)) || number > 3600.0 * 24)
            {
                error = option + " wants a positive number of seconds up to a day, not " + value;
                return false;
            }
            (option == "--length" ? options.lengthSeconds : options.tailSeconds) = number;
        }
        else if (option == "--rate")
        {
            options.sampleRate = value.getDoubleValue();
            if (!(options.sampleRate >= 1.0 && options.sampleRate <= maximumSampleRate))
            {
                error = "--rate wants 1 to " + juce::String(maximumSampleRate) + " Hz, not " + value;
                return false;
            }
        }
        else if (option == "--block")
        {
            options.blockSize = value.getIntValue();
            if (options.blockSize < 1 || options.blockSize > 65536)
            {
                error = "--block wants 1 to 65536 samples, not " + value;
                return false;
            }
        }
        else if (option == "--set")
        {
            if (!value.containsChar('='))
            {
                error = "--set wants <name>=<value>, not " + value;
                return false;
            }
            options.settings.add(value);
        }
        else
        {
            error = "unknown option " + option;
            return false;
        }
    }

    if (options.renderFile == juce::File() && options.saveStateFile == juce::File()
        && options.screenshotFile == juce::File())
        options.list = true;
    return true;
}

void printIdentity(const juce::File& bundle, juce::AudioPluginInstance& instance)
{
    if (const auto description = describePlugIn(bundle))
    {
        std::cout << "Plug-in:      " << description->name << "\n"
                  << "Vendor:       " << description->manufacturerName << "\n"
                  << "Version:      " << description->version << "\n"
                  << "Category:     " << description->category << "\n"
                  << "Bundle:       " << bundle.getFullPathName() << "\n";
    }

    const auto factory = readFactory(bundle);
    for (const auto& c : factory.classes)
        std::cout << "Class:        " << c.category << " " << c.classId << " (" << c.subCategories << ", "
                  << c.sdkVersion << ")\n";

    const auto layout = instance.getBusesLayout();
    std::cout << "Buses:        " << layout.getMainInputChannelSet().getDescription() << " in, "
              << layout.getMainOutputChannelSet().getDescription() << " out\n"
              << "Latency:      " << instance.getLatencySamples() << " samples\n";
}

void printParametersAndPrograms(juce::AudioPluginInstance& instance)
{
    const auto parameters = getOwnParameters(instance);
    std::cout << "Parameters:   " << parameters.size() << "\n";
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];
        std::cout << "  " << i << "  " << p->getName(1024) << " = " << p->getCurrentValueAsText();
        if (p->getLabel().isNotEmpty() && !p->getCurrentValueAsText().endsWith(p->getLabel()))
            std::cout << " " << p->getLabel();
        std::cout << " (default " << p->getText(p->getDefaultValue(), 1024);
        if (p->isDiscrete() && p->getNumSteps() > 1)
        {
            std::cout << "; choices";
            for (int step = 0; step < p->getNumSteps(); ++step)
                std::cout << (step == 0 ? " " : ", ")
                          << p->getText(static_cast<float>(step) / static_cast<float>(p->getNumSteps() - 1), 1024);
        }
        std::cout << ")\n";
    }

    std::cout << "Programs:     " << instance.getNumPrograms() << "\n";
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        std::cout << "  " << i << "  " << instance.getProgramName(i)
                  << (i == instance.getCurrentProgram() ? "  (current)" : "") << "\n";
}

bool applySettings(juce::AudioPluginInstance& instance, const juce::StringArray& settings, juce::String& error)
{
    for (const auto& setting : settings)
    {
        const auto name = setting.upToFirstOccurrenceOf("=", false, false).trim();
        const auto text = setting.fromFirstOccurrenceOf("=", false, false).trim();
        auto* parameter = findParameter(instance, name);
        if (parameter == nullptr)
        {
            error = "no parameter named " + name;
            return false;
        }
        float value = 0.0f;
        if (!getValueForText(*parameter, text, value))
        {
            error = "parameter " + name + " has no value " + text;
            return false;
        }
        // A host offers normalised values from 0 to 1 only; say what a value beyond the range became.
        const float offered = juce::jlimit(0.0f, 1.0f, value);
        parameter->setValueNotifyingHost(offered);
        if (offered != value)
            std::cout << name << " " << text << " lies outside the parameter's range; the plug-in took "
                      << parameter->getText(offered, 1024) << "\n";
    }
    return true;
}

// The audio to process, known by its header before its samples are read: a generated signal, or a file whose
// bytes are held in memory for the reader.
struct Input
{
    std::string fileBytes;
    std::unique_ptr<juce::AudioFormatReader> reader; // reads from fileBytes
    int numChannels = 2;
    int numSamples = 0;
    double sampleRate = 48000.0;
};

bool openInput(const Options& options, Input& input, juce::String& error)
{
    if (options.inputFile == juce::File())
    {
        input.sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;
        const double length = std::floor(options.lengthSeconds * input.sampleRate);
        if (!fitsARender(length, describeLength("--length", options.lengthSeconds, input.sampleRate), error))
            return false;
        input.numSamples = static_cast<int>(length);
        return true;
    }

    // Only a regular file is read (opening a FIFO waits for a writer, a device never ends), and no more of it
    // than an input can hold; the readers believe the sizes in its chunks, which are checked first.
    const auto& file = options.inputFile;
    const auto path = file.getFullPathName();
    if (!readInputFile(file, input.fileBytes, error))
        return false;
    AudioFileLayout layout;
    if (!checkAudioFile(input.fileBytes.data(), input.fileBytes.size(), file.getFileName(), layout, error))
        return false;

    std::unique_ptr<juce::AudioFormat> format;
    if (layout.format == AudioFileFormat::wave)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();
    input.reader.reset(format->createReaderFor(
        new juce::MemoryInputStream(input.fileBytes.data(), input.fileBytes.size(), false), true));
    if (input.reader == nullptr)
    {
        error = "cannot read " + path;
        return false;
    }
    const auto& reader = *input.reader;
    // A file cut short claims more samples than it holds: only those it holds are read.
    juce::int64 length = reader.lengthInSamples;
    if (layout.framesInFile < length)
    {
        std::cerr << "zolt_vst3_host: warning: " << file.getFileName() << " ends after " << layout.framesInFile
                  << " of its " << length << " samples; only those are processed\n";
        length = layout.framesInFile;
    }
    if (reader.numChannels < 1 || reader.numChannels > 2 || length > std::numeric_limits<int>::max())
    {
        error = file.getFileName() + " is not mono or stereo, or too long";
        return false;
    }
    // The plug-in takes memory and time in proportion to the rate: a file's rate is held to those offered.
    if (!(reader.sampleRate >= 1.0 && reader.sampleRate <= maximumSampleRate))
    {
        error = file.getFileName() + " is at " + juce::String(static_cast<juce::int64>(reader.sampleRate))
                + " Hz; the rates rendered are 1 to " + juce::String(maximumSampleRate) + " Hz";
        return false;
    }
    if (options.sampleRate > 0.0 && options.sampleRate != reader.sampleRate)
    {
        error = file.getFileName() + " is at " + juce::String(reader.sampleRate)
                + " Hz; resampling is not offered, leave out --rate";
        return false;
    }
    input.numChannels = static_cast<int>(reader.numChannels);
    input.numSamples = static_cast<int>(std::max<juce::int64>(length, 0));
    input.sampleRate = reader.sampleRate;
    return true;
}

// The input's samples: generated, or read from the file, whose bytes are let go then.
juce::AudioBuffer<float> readSamples(const Options& options, Input& input)
{
    if (input.reader == nullptr)
        return makeTestSignal(options.signal, input.numChannels, input.numSamples, input.sampleRate);
    juce::AudioBuffer<float> samples(input.numChannels, input.numSamples);
    input.reader->read(&samples, 0, input.numSamples, 0, true, true);
    input.reader.reset();
    std::string().swap(input.fileBytes);
    return samples;
}

// "cannot write <path>: <reason>" for an output file.
int failToWrite(const juce::File& file, const std::string& reason)
{
    return fail("cannot write " + file.getFullPathName() + ": " + juce::String::fromUTF8(reason.c_str()));
}

// Runs the message loop, where the plug-in's editor lives, for the given time.
void runMessageLoop(double milliseconds)
{
    if (milliseconds >= 1.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(milliseconds));
}

// Opens the editor, plays the first second of the input through the plug-in at the pace of real time, as a
// host does, so that the editor shows what it measured; then saves a picture of the editor as PNG.
bool takeScreenshot(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, double sampleRate,
                    const Options& options, juce::String& error)
{
    EditorWindow window(instance);
    if (!window.isOpen())
    {
        error = "the plug-in has no editor";
        return false;
    }

    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (window.getPlugInWindowBounds().isEmpty())
    {
        if (juce::Time::getMillisecondCounterHiRes() > giveUp)
        {
            error = "the plug-in did not show its editor";
            return false;
        }
        runMessageLoop(10.0);
    }

    const int length = static_cast<int>(sampleRate);
    juce::AudioBuffer<float> second(input.getNumChannels(), length);
    second.clear();
    for (int c = 0; c < input.getNumChannels(); ++c)
        second.copyFrom(c, 0, input, c, 0, std::min(length, input.getNumSamples()));

    instance.reset();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int position = 0; position < length; position += options.blockSize)
    {
        const int size = std::min(options.blockSize, length - position);
        juce::AudioBuffer<float> block(second.getNumChannels(), size);
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom(c, 0, second, c, position, size);
        render(instance, block, 0, size);

        const double due = start + 1000.0 * (position + size) / sampleRate;
        runMessageLoop(due - juce::Time::getMillisecondCounterHiRes());
    }
    // The meters measure and paint on timers of their own.
    runMessageLoop(200.0);

    const auto picture = window.grab();
    if (!picture.isValid())
    {
        error = "cannot take a picture of the editor";
        return false;
    }

    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    std::string reason = "cannot encode the picture";
    if (!png.writeImageToStream(picture, bytes)
        || !writeFileBytes(options.screenshotFile.getFullPathName().toStdString(),
                           { static_cast<const char*>(bytes.getData()), bytes.getDataSize() }, reason))
    {
        error = "cannot write " + options.screenshotFile.getFullPathName() + ": "
                + juce::String::fromUTF8(reason.c_str());
        return false;
    }
    std::cout << options.screenshotFile.getFileName() << ": " << picture.getWidth() << " x " << picture.getHeight()
              << " picture of the editor\n";
    return true;
}

int run(const Options& options)
{
    // Before any work, so that none is spent on an output that cannot be written: a path that holds something
    // other than a regular file is refused and left as it is.
    for (const auto* output : { &options.renderFile, &options.saveStateFile, &options.screenshotFile })
    {
        std::string reason;
        if (*output != juce::File() && !canReplace(output->getFullPathName().toStdString(), reason))
            return failToWrite(*output, reason);
    }

    Input source;
    double sampleRate = 48000.0;
    juce::String error;
    const bool renders = options.renderFile != juce::File();
    const bool needsInput = renders || options.screenshotFile != juce::File();
    if (needsInput && !openInput(options, source, error))
        return fail(error);
    if (needsInput)
        sampleRate = source.sampleRate;
    else if (options.sampleRate > 0.0)
        sampleRate = options.sampleRate;
    if (options.screenshotFile != juce::File() && !EditorWindow::isDisplayAvailable())
        return fail("--screenshot needs an X display (run it under xvfb-run, for example)");

    auto instance = loadPlugIn(options.bundle, sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return fail(error);

    if (options.loadStateFile != juce::File())
    {
        // What --save-state writes: the framework's state document with the plug-in's component state, read
        // through the check that the plug-in gives text from outside. Only a regular file is read, and a file
        // larger than the largest such document is refused.
        const auto path = options.loadStateFile.getFullPathName();
        using zolt::files::FileRead;
        std::string bytes;
        const auto read = zolt::files::readRegularFile(path.toStdString(), maximumStateFileBytes, bytes);
        if (read != FileRead::complete && read != FileRead::truncated)
            return fail("cannot read " + path + (read == FileRead::notRegularFile ? ": it is not a regular file" : ""));
        juce::MemoryBlock state;
        if (read == FileRead::complete)
            state.append(bytes.data(), bytes.size());
        juce::String problem;
        const auto document = readStateFile(state, problem);
        if (document == nullptr)
            return fail("the state in " + path + " was refused: " + problem);
        juce::String savedFrom;
        if (!isStateOf(*document, instance->getPluginDescription(), savedFrom))
            return fail("the state in " + path + " is not this plug-in's: it was saved from " + savedFrom);
        instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }
    if (!applySettings(*instance, options.settings, error))
        return fail(error);

    // Renders as an offline host does: the plug-in is told it does not run in real time.
    instance->setNonRealtime(true);
    instance->prepareToPlay(sampleRate, options.blockSize);
    // One silent block hands the settings to the plug-in's processor.
    render(*instance, juce::AudioBuffer<float>(), options.blockSize, options.blockSize);
    instance->reset();

    if (options.list)
    {
        printIdentity(options.bundle, *instance);
        printParametersAndPrograms(*instance);
    }

    const double tail = renders ? std::floor(options.tailSeconds * sampleRate) : 0.0;
    const int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    if (renders
        && !fitsARender(source.numSamples + tail,
                        "the input with " + describeLength("--tail", options.tailSeconds, sampleRate), error))
        return fail(error);
    juce::AudioBuffer<float> input;
    if (needsInput)
    {
        // What the render and the picture still take beside what the process holds now (the plug-in prepared,
        // the input file's bytes): the input's samples, the output's, and a second of the input for the picture.
        double bytes = double(source.numChannels) * source.numSamples * sizeof(float);
        if (renders)
            bytes += double(channels) * (source.numSamples + tail) * sizeof(float);
        if (options.screenshotFile != juce::File())
            bytes += double(source.numChannels) * sampleRate * sizeof(float);
        const auto what = (options.inputFile != juce::File()
                               ? options.inputFile.getFileName()
                               : describeLength("--length", options.lengthSeconds, sampleRate))
                          + (renders ? " with --tail " + juce::String(options.tailSeconds) : juce::String());
        if (!fitsInMemory(bytes, what, error))
            return fail(error);
        input = readSamples(options, source);
    }

    if (renders)
    {
        const auto result = render(*instance, input, static_cast<int>(tail), options.blockSize);
        std::string reason;
        if (!writeWavFile(options.renderFile.getFullPathName().toStdString(), result.output, sampleRate, reason))
            return failToWrite(options.renderFile, reason);

        std::cout << options.renderFile.getFileName() << ": " << juce::String(result.audioSeconds, 2) << " s at "
                  << sampleRate << " Hz, block " << options.blockSize << "\n";
        const auto nonFinite = countNonFiniteSamples(result.output);
        if (nonFinite > 0)
        {
            std::cout << "  peak level   not finite: " << nonFinite << " of the output's "
                      << std::int64_t(result.output.getNumChannels()) * result.output.getNumSamples()
                      << " samples are NaN or infinite\n";
            return fail("the plug-in's output is not finite");
        }
        const auto inputEnd = getSignalEnd(input);
        std::cout << "  peak level   " << juce::String(getPeakDecibels(result.output), 1) << " dBFS\n"
                  << "  tail length  " << juce::String(getTailSeconds(result.output, inputEnd, sampleRate), 2)
                  << " s (to -60 dB of the peak)\n"
                  << "  CPU time     " << juce::String(1000.0 * result.cpuSeconds / result.audioSeconds, 1)
                  << " ms per second of audio\n";
    }

    if (options.screenshotFile != juce::File() && !takeScreenshot(*instance, input, sampleRate, options, error))
        return fail(error);

    if (options.saveStateFile != juce::File())
    {
        const auto state = makeStateFile(*instance);
        std::string reason;
        if (!writeFileBytes(options.saveStateFile.getFullPathName().toStdString(),
                            { static_cast<const char*>(state.getData()), state.getSize() }, reason))
            return failToWrite(options.saveStateFile, reason);
    }

    instance->releaseResources();
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    if (arguments.isEmpty() || arguments[0] == "--help" || arguments[0] == "-h")
    {
        std::cout << usage;
        return arguments.isEmpty() ? 1 : 0;
    }

    Options options;
    juce::String error;
    if (!parseOptions(arguments, options, error))
        return fail(error + "\n" + usage);

    const juce::ScopedJuceInitialiser_GUI juce;
    // Once the framework has started, so that these handlers are the ones in place.
    removeOutputOnInterrupt();
    return run(options);
}
