#pragma once

#include "foundation/signals/Range.h"
#include "foundation/signals/Signal.h"
#include "ui/widgets/CurveEditor.h"

#include <vector>

// A curve editor for filter bands over a logarithmic frequency axis (x) and a decibel axis (y). Each band is a
// BandDefinition under an int id (0 to 8190); the editor draws the active band's magnitude response, the combined
// response of each channel source the bands bring into view, a frequency and gain grid and, when it knows the
// sample rate, a shading above the Nyquist frequency. It owns no processing: the owner sets bands, hears the edits
// through its Listener (where it may clamp them to its limits) and writes them back with setBand.
//
// The active band gets side handles for its bandwidth, slopes and (optionally) its corner level. Dragging, the
// mouse wheel, double clicks and the Ctrl, Shift and right-button modes of a press become band edits and requests
// to the listeners. Message thread only.
class EqualizerCurveEditor : public CurveEditor, public EqualizerCurveEditorColourIds
{
public:
    struct BandType
    {
        enum
        {
            lowShelf = 0,
            peak = 1,
            highShelf = 2,
            // Low cut.
            highPass = 3,
            bandStop = 4,
            bandPass = 5,
            // High cut.
            lowPass = 6,
            tilt = 7,
            // A band that is switched off; any other value acts the same.
            none = 8
        };
    };

    // The signal a band acts on.
    struct ChannelMode
    {
        enum
        {
            stereo = 0,
            mid = 1,
            side = 2,
            left = 3,
            right = 4
        };
    };

    // The combined responses the editor draws, one curve each.
    struct ResponseCurveSource
    {
        enum
        {
            left = 0,
            right = 1,
            side = 2,
            mid = 3
        };
    };

    struct BandDefinition
    {
        int type = BandType::peak;
        // Hz: centre of peak, band-stop and band-pass, corner of shelves, cuts and tilt.
        float frequency = 0.0f;
        // dB.
        float gain = 0.0f;
        // Octaves.
        float bandwidth = 1.0f;
        // dB per octave; the filter order is slope / 6.
        float slope = 12.0f;
        // dB at the corner of shelves and cuts; 0 is the plain Butterworth corner.
        float secondLevel = 0.0f;
        int channelMode = ChannelMode::stereo;
        // No slope handles, and the wheel leaves the slope alone.
        bool fixedSlope = false;
        juce::Colour colour = juce::Colours::black;
        // Auditioned: its listen response is shown filled from the bottom and the combined curves are hidden.
        bool listen = false;
        // Left out of the combined responses and drawn in white.
        bool bypass = false;

        bool operator==(const BandDefinition& other) const;
        bool operator!=(const BandDefinition& other) const { return ! (*this == other); }
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // From setBand with notify (a copy: changes are ignored) and from every edit (the band being edited: the
        // listener may change it, for example clamp it, and the change is stored).
        virtual void bandDefinitionChanged(EqualizerCurveEditor* editor, int id, BandDefinition& band) = 0;
        // A double click on a band handle.
        virtual void resetBand(EqualizerCurveEditor* editor, int id) = 0;
        virtual void activeBandChanged(EqualizerCurveEditor* editor, int id);
        // A double click on the background.
        virtual void newBandRequest(EqualizerCurveEditor* editor, float frequency, float gain);
        // Presses and modifier keys request (and release ends) listening to or bypassing the active band.
        virtual void bandModeChanged(EqualizerCurveEditor* editor, bool listen, bool bypass);
        // Brackets a mouse-wheel edit of a band.
        virtual void bandGestureChange(bool starting, EqualizerCurveEditor* editor, int id) = 0;
    };

    // Side handles of the active band.
    static constexpr int lowerBandwidthHandleId = 8192;
    static constexpr int upperBandwidthHandleId = 8193;
    static constexpr int lowerSlopeHandleId = 8194;
    static constexpr int upperSlopeHandleId = 8195;
    static constexpr int levelHandleId = 8196;
    // Handles above this id are the owner's; the editor removes every other handle that is not a band's.
    static constexpr int lastEditorHandleId = 12286;

    // Curve ids.
    static constexpr int activeBandCurveId = 4096;
    static constexpr int leftCurveId = 4097;
    static constexpr int rightCurveId = 4098;
    static constexpr int sideCurveId = 4099;
    static constexpr int midCurveId = 4100;

    EqualizerCurveEditor();
    ~EqualizerCurveEditor() override;

    // Stores the band and rebuilds handles, curves and the cursor text, unless it equals the stored band (or the
    // default band for a new id), in which case nothing at all happens. The first band of a type other than none
    // becomes the active band.
    void setBand(int id, const BandDefinition& band, bool notify);
    // A copy, or the default band.
    BandDefinition getBand(int id) const;
    int getActiveBand() const { return activeBand; }

    // dB; no repaint.
    void setGainRange(const zolt::types::Range<float>& range);
    // Hz; repaints.
    void setFrequencyRange(const zolt::types::Range<float>& range);

    // A null pointer is ignored. A listener that is also a CurveEditor::Listener is registered there as well.
    void addListener(Listener* listener);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    // Shift and Ctrl while dragging request the bypass and listen modes; Alt shows no crosshair here.
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void resized() override;
    void colourChanged() override;

    void handlePositionChanged(int id, Handle& handle) override;
    void handleFocusChanged(int id) override;
    void handleDoubleClick(int id, Handle& handle) override;
    void backGroundDoubleClick(const juce::Point<float>& normalised) override;
    void getCursorInfoFromPoint(const juce::Point<float>& normalised, juce::String& text) override;

    // Sets the text of the information box from the active band and the focused handle.
    virtual void updateCursorText();

    // "%.1f Hz" and, from A0 up, the nearest note: 440 Hz reads "440.0 Hz (A4)".
    juce::String getFrequencyInfo(float frequency) const;

    // Cut bands have triangles at the top edge (true) or squares at mid height (false); slope handles are
    // triangles or tees.
    bool triangleHandles = true;
    // A handle for the second level of shelves and cuts.
    bool showLevelHandle = false;
    // Hz; above 0 the region above half of it is shaded.
    double sampleRate = 0.0;
    int nyquistCurveId = 0xfff0;
    // Spacing of the horizontal grid lines, normalised.
    float gridStep = 1.0f / 12.0f;
    // Optional rulers, not owned, that get the gain and second-level markers.
    Axis* gainAxis = nullptr;
    Axis* secondLevelAxis = nullptr;
    // A piano keyboard along the bottom edge that shows and sets the active band's note.
    bool showKeyboard = false;
    // Hz of A4.
    float referencePitch = 440.0f;
    // Vertical grid lines at 10, 20, ... 100, 200, ... Hz.
    bool showFrequencyGrid = true;

protected:
    // Axes: frequency to normalised x and back, gain in dB to normalised y and back.
    float toX(float frequency) const;
    float toFrequency(float x) const;
    float toY(float gain) const;
    float toGain(float y) const;

    bool hasActiveBand() const { return activeBand >= 0 && bands.contains(activeBand); }

    void updateHandles();
    void updateCurves();
    void updateGrid();
    void updateNyquistIndicator();
    void getBandResponses(const std::vector<float>& frequencies, juce::HashMap<int, zolt::audio::Signal32>& responses,
                          std::vector<bool>& sourcesInUse) const;
    zolt::audio::Signal32 getChannelModeResponse(int source,
                                                 const juce::HashMap<int, zolt::audio::Signal32>& responses) const;
    void updateSumCurve(int source, const juce::HashMap<int, zolt::audio::Signal32>& responses);

    juce::Array<Listener*> bandListeners;
    int activeBand = -1;
    zolt::types::Range<float> gainRange { -10.0f, 10.0f };
    zolt::types::Range<float> secondLevelRange { -90.0f, 0.0f };
    zolt::types::Range<float> frequencyRange { 20.0f, 20000.0f };
    // Normalised distance (9 px) of the side handles from the frequency they stand for.
    float handleOffset = 0.0f;
    // The active band as it was at the last press: the modes to restore at the release.
    BandDefinition gestureBand;
    juce::HashMap<int, BandDefinition> bands { 101 };

private:
    void sendBandDefinitionChanged(int id, BandDefinition& band);
    void sendBandModeChanged(bool listen, bool bypass);
    void addSideHandles(const BandDefinition& band, const Handle& bandHandle);
    void moveSideHandle(int id, Handle& handle);
    void paintKeyboard(juce::Graphics& g);
    void pressKeyboard(const juce::MouseEvent& event);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqualizerCurveEditor)
};
