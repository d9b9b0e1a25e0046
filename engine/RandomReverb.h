#pragma once

#include "engine/BaseLateReverb.h"
#include "engine/Panning.h"
#include "engine/PanningParameters.h"
#include "engine/SampleFifo.h"
#include "foundation/signals/MapScale.h"
#include "foundation/signals/NoiseGenerator.h"
#include "foundation/signals/Signal.h"
#include "foundation/signals/SplitFourierTransform.h"

#include <array>
#include <bitset>
#include <complex>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zolt::audio
{

struct SpectralWindows;

// The spectral random reverb "Zoziz Oriz", the engine's default late reverb. It cuts the input into frames
// of four hops (a hop is 50 ms), measures one magnitude spectrum per frame, follows it with a per-bin
// envelope that rises at the build-up rate ("Room Size" x "Bloom") and falls at the reverb-time rate
// (shaped per bin by the decay bands), and imposes the envelope on the spectra of a continuous Gaussian
// noise stream, joined by overlap-add. The spectral path delays by a hop plus a frame; the early
// reflections play that first part of the response, which getEarlyReflectionsIRs supplies.
//
// A frame's transforms and per-bin work are not done in the block that completes its input: they are
// spread, half a transform or a per-bin pass at a time, over the blocks that follow, and finished at the
// latest when the frame's hop of output is due or the next frame's input is complete. The hop + frame delay
// of the spectral path leaves that time, so the output is that of processing each frame at once (within
// float rounding of whole transforms). A frame uses the parameter values of the block that completed it.
//
// The per-bin curves that a frame reads (the decay of each bin, the equalisers' magnitude) cost a pass over
// every bin with a filter evaluation per band, far more than a short block lasts. On its own the reverb
// makes them in the state update of the block that finds a change; driven by the engine it takes them from
// the engine's update worker (setCurvesMadeElsewhere, setCurves) at the start of its next frame.
//
// setFormat and reset are serialised with the frames' envelope update by a mutex; process runs on the
// audio thread, getEarlyReflectionsIRs, getMinimumEarlyReflectionLength and makeCurves on the engine's
// update worker (they read a geometry snapshot that setFormat publishes, never the live buffers).
class RandomReverb : public BaseLateReverb
{
public:
    RandomReverb();
    ~RandomReverb() override;

    // Derives frame geometry, windows, frequency maps and buffers from the sample rate, seeds the noise and
    // resets. False, with the previous geometry kept, when the two sample rates differ or a side has no
    // speaker.
    bool setFormat(const AudioFormat& input, const AudioFormat& output) override;
    // Silences the envelopes and the overlap-add, primes the input with hop + frame zeros and prepares three
    // noise spectra; the noise stream continues.
    void reset() override;
    // One channel per output speaker and exactly as many samples as the input, for any block length. The
    // flag has no effect.
    Signal32 process(const Signal32& input, bool flag) override;
    // Each step of a frame or noise spectrum counts as a transform of half the frame's transform size: a step
    // is half a transform, or a pass over the bins or the noise of one channel that costs less.
    long long getTransformedLengthOfLastBlock() const override { return transformedInBlock; }
    long long getMeanTransformedLength(int samples) const override;
    // Sizes the sample queues and the output, now and at every setFormat, for blocks of up to `samples` (0,
    // the default, for blocks of up to hop + frame samples in the queues): blocks up to that length then
    // allocate nothing (the caller lets go of a result before the next call).
    void setMaximumBlockSize(int samples);

    // hop + frame samples (0 before the first accepted format).
    int getMinimumEarlyReflectionLength() const override;
    // The onset of the tail made from the early reflections' noise: per output speaker, one channel per
    // input speaker, each shaped like the given noise and zero from hop + frame on.
    std::vector<Signal32> getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs) override;

    // The curves a frame reads, for one geometry and one set of values: the decay of each bin per hop relative
    // to the global decay, on the log scale when the swirl smooths there (Swirl above 0), and the equalisers'
    // magnitude per bin.
    struct Curves
    {
        Signal32 feedbackMagnitudes;
        Signal32 equalizerResponse;
        float swirl = 0.0f;
        int numBins = 0;
    };

    // Curves for the current values at the current geometry; null before the first accepted format. Any
    // thread.
    std::shared_ptr<const Curves> makeCurves() const;
    // While set, a state update leaves the curves as they are: they change through setCurves only.
    void setCurvesMadeElsewhere(bool madeElsewhere) { curvesMadeElsewhere = madeElsewhere; }
    // Takes the curves in at the start of the next frame; curves made for another geometry are dropped. The
    // curves they replace are let go of through DeferredRelease. Audio thread.
    void setCurves(std::shared_ptr<const Curves> newCurves);

    // Makes every following setFormat seed the noise with this value. Without it each setFormat takes the
    // next value of the C library's rand().
    void setNoiseSeed(unsigned int seed);
    // Starts the noise over from the seed; the next reset prepares its spectra from the new start.
    void restartNoise(unsigned int seed);

    int getHopSize() const { return hopSize; }
    int getFrameSize() const { return frameSize; }
    int getFftSize() const { return fftSize; }
    int getNumBins() const { return numBins; }
    int getNumLogPoints() const { return numLogPoints; }

    // The per-hop factors that turn the global decay into the decay of each frequency's own reverb time.
    Signal32 getFeedbackMagnitudes(const std::vector<float>& frequencies) const;
    Signal32 getFeedbackMagnitudes(const std::vector<float>& frequencies, float hopSeconds) const;

private:
    struct SpeakerPosition
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        bool isLfe = false;
    };

    // What the tail onset needs of the current format, published whole by setFormat.
    struct TailOnsetGeometry
    {
        double sampleRate = 0.0;
        int hopSize = 0;
        int frameSize = 0;
        float hopTime = 0.0f;
        int fftSize = 0;
        std::vector<SpeakerPosition> inputs;
        std::vector<SpeakerPosition> outputs;
        Panning panning;
        std::shared_ptr<const MapScale> toLogScale;
    };

    // The parameter values a frame reads, taken in the block that completes its input.
    struct FrameSettings
    {
        float reverbTime = 0.0f;
        float roomSize = 0.0f;
        float bloom = 0.0f;
        float spread = 0.0f;
        float swirl = 0.0f;
        bool frozen = false;
    };

    // The frame under way holds one spectrum until its spectral pass; the next frame needs one more.
    static constexpr int maxNoiseSpectra = 2;
    static constexpr int noFrame = -1;

    void updateState();
    // The smoothing (Swirl above 0) or sharpening kernel of a swirl value.
    void updateSwirlFilter(float swirlValue);
    std::shared_ptr<const Curves> makeCurves(const TailOnsetGeometry& geometry, float swirlValue) const;
    // The curves become the frames' own, with the envelopes moved to their scale.
    void adoptCurves(std::shared_ptr<const Curves> newCurves);
    // Makes one noise spectrum whole: finishes the one under way or makes a new one.
    void generateNoiseSpectrum();
    // One step of the next noise spectrum (the noise of each output channel, then each channel's transform in
    // its stages), or two when `pair` allows and they are the two stages of a transform: those run as one
    // whole transform, which costs less. The steps run, 0 when no spectrum is due.
    int runNoiseStage(bool pair);
    bool needsNoiseSpectrum() const;
    // Takes the frame whose input is complete: windowed input, a noise spectrum and the parameter values.
    void startFrame();
    // One step of the frame under way (the stages of a transform per input channel, the spectral pass in
    // numSpectralStages steps, the stages of a transform per output channel, the overlap-add), or two as
    // runNoiseStage does. The steps run, 0 without a frame under way; the last one puts the frame's hop in
    // the output queue.
    int runFrameStage(bool pair);
    // What the step of a run of transforms (two stages per channel) that is `step` steps from its start runs:
    // its channel and stage, both stages when `pair` allows and this is the first; counts the work.
    struct TransformStep
    {
        int channel;
        int stage;
        int steps;
    };
    TransformStep takeTransformStep(int step, bool pair);
    void finishFrame();
    // Runs as many steps as keep the work even over the blocks left before it is due.
    void spreadWork(int blockSize);
    // The spectral pass: the input's magnitudes; the fast envelope that follows them, on its own scale, and
    // the envelope mapped to the bins in two halves; the same for the slow envelope; the noise under the
    // envelopes (into the output spectrum, which may hold the input).
    static constexpr int numSpectralStages = 8;
    static constexpr int numTransformStages = SplitFourierTransform::numStages;
    int getNumFrameStages() const { return numTransformStages * (numInputs + numOutputs) + numSpectralStages + 1; }
    int getNumNoiseStages() const { return (1 + numTransformStages) * numOutputs; }
    void measureInputMagnitudes(const ComplexSignal32& input);
    void shapeNoise(const ComplexSignal32& noise, ComplexSignal32& output, const FrameSettings& settings);
    // One of the envelopes, the fast (first) or the slow one, which only a wide spread uses: its state
    // follows the magnitudes, then becomes the envelope of the bins.
    void followMagnitudes(const Signal32& magnitudes, bool wide, bool slow, const FrameSettings& settings);
    // Half 0 or 1 of the envelope's bins.
    void makeEnvelope(Signal32& envelope, bool slow, int half, const FrameSettings& settings);
    void smoothLogScale(Signal32& state);
    void takeChangedFlags();
    // What a sample queue holds at most: the hop + frame samples of the spectral path's delay and a block.
    int getQueueCapacity() const;

    std::recursive_mutex processingMutex;
    NoiseGenerator noiseGenerator;
    std::optional<unsigned int> noiseSeed;

    int frameSize = 0;
    int fftSize = 0;
    int hopSize = 0;
    int numBins = 0;
    int numLogPoints = 0;
    int numInputs = 0;
    int numOutputs = 0;
    double sampleRate = 0.0;
    float hopTime = 0.0f;

    int maximumBlockSize = 0;
    SampleFifo inputQueue;
    SampleFifo outputQueue;
    Signal32 noiseStream;     // output channels x fftSize: a ring of the noise not yet consumed
    int noiseStreamStart = 0; // its oldest sample
    int noiseStreamLength = 0;

    // Each transform runs in two steps, so that no step is a whole transform of the frame's size.
    SplitFourierTransform fourierTransform;

    Signal32 magnitudeState;
    Signal32 wideMagnitudeState;
    // The envelope moved to the other scale, swapped in: a change of scale allocates nothing.
    Signal32 rescaledState;
    // What the frames read; while the curves come from elsewhere, the newest ones wait here for the next frame.
    std::shared_ptr<const Curves> curves;
    std::shared_ptr<const Curves> pendingCurves;
    bool curvesMadeElsewhere = false;

    // The analysis, noise and synthesis windows, shared by every reverb of the same geometry.
    std::shared_ptr<const SpectralWindows> windows;

    Signal32 noiseFrame;
    std::array<ComplexSignal32, maxNoiseSpectra> noiseSpectra;
    int noiseSpectraFront = 0;
    int numNoiseSpectra = 0;  // whole spectra, the one of the frame under way included until it is used
    int noiseStage = noFrame; // next step of the spectrum under way, noFrame for none
    int noiseSlot = 0;        // where that spectrum goes

    int frameStage = noFrame;         // next step of the frame under way, noFrame for none
    long long transformedInBlock = 0; // the steps' work in the last block, as a transformed length
    FrameSettings frameSettings;

    // One frame's steps use these in turn: the windowed input (zero beyond frameSize) and its spectrum, then
    // the output spectrum in the same rows, then its transform back. Each has the rows of the larger side.
    Signal32 frameSamples;
    ComplexSignal32 frameSpectrum;
    Signal32 overlapAddBuffer;
    Signal32 outputBlock;

    // Per-frame scratch of the envelope follower.
    Signal32 inputMagnitudes;
    Signal32 logMagnitudes;
    Signal32 envelope;
    Signal32 wideEnvelope;
    Signal32 kernelScratch;
    std::vector<std::complex<float>> wideNoise;

    std::vector<float> smoothingKernel;
    std::vector<float> sharpeningKernel;
    // Shared by every reverb of the same geometry.
    std::shared_ptr<const MapScale> fromLogScale;
    std::shared_ptr<const MapScale> toLogScale;
    bool logDomain = false;
    // The swirl the kernels were made for.
    float kernelSwirl = 0.0f;

    bool updateDue = false; // the first block after a format change updates the state in any case
    double lastUpdateTime = 0.0;
    double processedTime = 0.0;
    std::vector<float> binFrequencies;

    std::vector<bool> outputIsLfe;
    std::vector<bool> inputIsLfe;
    std::vector<float> outputLeftRight;

    std::shared_ptr<const TailOnsetGeometry> tailOnsetGeometry;
    std::bitset<128> changedFlags;

    TypedProcessorParameter<float> swirl;
    TypedProcessorParameter<float> bloom;
    TypedProcessorParameter<float> spread;
    PanningParameters reverbPanning;
};

} // namespace zolt::audio
