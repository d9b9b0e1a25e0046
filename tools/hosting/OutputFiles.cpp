#include "tools/hosting/OutputFiles.h"

#include "foundation/FileReplacement.h"
#include "tools/hosting/InterruptedOutput.h"
#include "tools/hosting/ReplacementStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zolt::hosting
{
namespace
{
// A replacement whose temporary file an interrupt of the program removes for as long as it is there: the one way
// in which the program writes its output files.
struct OutputFile
{
    explicit OutputFile(const std::string& path) : replacement(path)
    {
        setInterruptedOutput(replacement.getTemporaryPath());
    }

    // Made before the replacement and so gone after it, once its temporary file is gone too.
    struct Registration
    {
        ~Registration() { setInterruptedOutput({}); }
    } registration;
    files::FileReplacement replacement;
};
} // namespace

bool canReplace(const std::string& path, std::string& error)
{
    // A replacement that is never committed removes its new file and leaves the path alone.
    const OutputFile output(path);
    error = output.replacement.getError();
    return output.replacement.isOk();
}

bool writeFileBytes(const std::string& path, std::string_view bytes, std::string& error)
{
    OutputFile output(path);
    const bool written = output.replacement.write(bytes.data(), bytes.size()) && output.replacement.commit();
    error = output.replacement.getError();
    return written;
}

bool writeWavFile(const std::string& path, const juce::AudioBuffer<float>& samples, double sampleRate,
                  std::string& error)
{
    OutputFile output(path);
    auto& replacement = output.replacement;
    bool failed = false;
    {
        auto stream = std::make_unique<ReplacementStream>(replacement, failed);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
            stream.get(), sampleRate, static_cast<unsigned int>(samples.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "the WAV writer does not take " + std::to_string(samples.getNumChannels()) + " channels";
            return false;
        }
        stream.release(); // the writer owns it now

        // In parts: the writer converts what it is given in a buffer of that size.
        constexpr int part = 65536;
        for (int start = 0; start < samples.getNumSamples() && !failed; start += part)
            failed = !writer->writeFromAudioSampleBuffer(samples, start,
                                                         std::min(part, samples.getNumSamples() - start));
        // The writer finishes the header when it goes.
    }
    if (failed || !replacement.commit())
    {
        error = replacement.isOk() ? "the WAV writer could not finish it" : replacement.getError();
        return false;
    }
    return true;
}
} // namespace zolt::hosting
