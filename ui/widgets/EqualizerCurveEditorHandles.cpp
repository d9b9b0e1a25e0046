// The equaliser editor's handles, how dragging them, the wheel, double clicks and the modifier keys become band
// edits, and the text of the information box.

#include "ui/widgets/EqualizerCurveEditor.h"

#include "foundation/Localization.h"

#include <cmath>

namespace
{
using BandDefinition = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;

// Only bands up to this id can become active through their handle.
constexpr int lastBandId = 8190;

// Peak, band-stop and band-pass bands have a bandwidth, so they get the two bandwidth handles and
// a slope handle on each side.
bool isBandwidthType(int type)
{
    return type == BandType::peak || type == BandType::bandStop || type == BandType::bandPass;
}

// Handles of these types stay at a fixed height, and dragging one sets its gain to 0. Band-stop
// and band-pass count as both cut and bandwidth types.
bool isCutType(int type)
{
    return type == BandType::highPass || type == BandType::bandStop || type == BandType::bandPass
           || type == BandType::lowPass;
}

// The types that can show a level handle when showLevelHandle is set.
bool hasLevel(int type)
{
    return type == BandType::lowShelf || type == BandType::highShelf || type == BandType::highPass
           || type == BandType::lowPass;
}

// Upper handles are placed one handleOffset to the right of their frequency, so moveSideHandle
// subtracts the offset when it reads them back.
bool isUpperSideHandle(int id)
{
    return id == EqualizerCurveEditor::upperBandwidthHandleId || id == EqualizerCurveEditor::upperSlopeHandleId;
}

// A translated format, of which only a translation that asks for the same conversions is used.
juce::String formatTranslated(const char* format, float value)
{
    return juce::String::formatted(juce::String(zolt::localization::translateFormat(format)), value);
}
} // namespace

void EqualizerCurveEditor::sendBandDefinitionChanged(int id, BandDefinition& band)
{
    callFromLast(bandListeners, [&](Listener& l) { l.bandDefinitionChanged(this, id, band); });
}

void EqualizerCurveEditor::sendBandModeChanged(bool listen, bool bypass)
{
    callFromLast(bandListeners, [&](Listener& l) { l.bandModeChanged(this, listen, bypass); });
}

// Rebuilds every handle from bands. The side handles are dropped first and recreated only for
// activeBand, so after each call they follow whichever band is active.
void EqualizerCurveEditor::updateHandles()
{
    for (int id = lowerBandwidthHandleId; id <= levelHandleId; ++id)
        removeHandle(id);

    // The stray ids are gathered first and removed after the walk, so the map does not change
    // while its iterator runs. This drops the handles of bands that no longer exist.
    juce::Array<int> strayIds;
    for (juce::HashMap<int, Handle>::Iterator i(handles); i.next();)
        if (i.getKey() <= lastEditorHandleId && ! bands.contains(i.getKey()))
            strayIds.add(i.getKey());
    for (const int id : strayIds)
        removeHandle(id);

    static const char* const labels[] = { "", "M", "S", "L", "R" };

    for (juce::HashMap<int, BandDefinition>::Iterator i(bands); i.next();)
    {
        const int id = i.getKey();
        const BandDefinition& band = i.getValue();

        // The existing handle keeps its selection.
        Handle handle = handles.contains(id) ? handles[id] : Handle();
        // channelMode 0 to 4 picks an entry of labels; 0, and any value outside that range, give
        // no label.
        handle.label = band.channelMode >= 0 && band.channelMode <= 4 ? labels[band.channelMode] : "";
        handle.colour = band.bypass ? juce::Colours::white.withAlpha(0.5f) : band.colour;
        handle.rotation = 0;
        handle.position.x = toX(band.frequency);
        handle.selectable = true;
        // A handle stays selected, or becomes selected as the active band, but never while
        // selectionEnabled is false.
        handle.selected = selectionEnabled && (handle.selected || id == activeBand);

        // Types outside lowShelf..tilt get no handle, and any handle the id already had is
        // removed.
        if (band.type < BandType::lowShelf || band.type > BandType::tilt)
        {
            removeHandle(id);
            continue;
        }

        // Cut types ignore gain: the handle sits at y 1 as a 24-pixel triangle or at y 0.5 as a
        // 12-pixel rectangle, with a vertical guide.
        if (isCutType(band.type))
        {
            handle.flags = verticalGuideFlag;
            handle.shape = triangleHandles ? triangleShape : rectangleShape;
            handle.size = triangleHandles ? 24.0f : 12.0f;
            handle.position.y = triangleHandles ? 1.0f : 0.5f;
        }
        else
        {
            handle.flags = 0;
            handle.shape = ellipseShape;
            handle.size = 12.0f;
            handle.position.y = toY(band.gain);
        }
        setHandle(id, handle);

        // Only the active band gets side handles, and they take its handle's colour.
        if (id == activeBand)
            addSideHandles(band, handle);
    }
}

// Places the active band's side handles in normalised x. The bandwidth edges lie bw/2 octaves
// either side of f: f 1000 Hz with bw 2 gives t 2 and edges at 500 and 2000 Hz. r = 12 / slope + 1
// puts the slope handles beyond the edges: slope 12 gives r 2, so handles at 250 and 4000 Hz;
// slope 24 gives r 1.5, which brings them closer in.
void EqualizerCurveEditor::addSideHandles(const BandDefinition& band, const Handle& bandHandle)
{
    const float f = band.frequency;
    const float t = std::pow(2.0f, band.bandwidth / 2.0f);
    const float fl = f / t;
    const float fh = f * t;
    const float r = 12.0f / band.slope + 1.0f;
    // handleOffset, nine pixels as a share of the width, keeps each side handle clear of the point
    // it marks.
    const float off = handleOffset;
    const float y0 = toY(band.gain);
    const int slopeShape = triangleHandles ? triangleShape : teeShape;

    const auto add = [&](int id, float x, float y, int shape, int rotation) {
        Handle handle;
        handle.position = { x, y };
        handle.size = 12.0f;
        handle.shape = shape;
        handle.rotation = rotation;
        handle.colour = bandHandle.colour;
        handle.flags = 0;
        setHandle(id, handle);
    };

    // Lower handles point left and stand to the left of their frequency, upper ones point right, to the right.
    if (isBandwidthType(band.type))
    {
        add(lowerBandwidthHandleId, toX(fl) - off, y0, triangleShape, 1);
        add(upperBandwidthHandleId, toX(fh) + off, y0, triangleShape, 3);
    }

    // Low-shelf, high-pass and tilt get only an upper slope handle at f r; high-shelf and low-pass
    // get only a lower one at f / r.
    if (! band.fixedSlope)
    {
        if (isBandwidthType(band.type))
        {
            add(lowerSlopeHandleId, toX(fl / r) - off, y0, slopeShape, 1);
            add(upperSlopeHandleId, toX(fh * r) + off, y0, slopeShape, 3);
        }
        else if (band.type == BandType::lowShelf || band.type == BandType::highPass || band.type == BandType::tilt)
        {
            add(upperSlopeHandleId, toX(f * r) + off, y0, slopeShape, 3);
        }
        else if (band.type == BandType::highShelf || band.type == BandType::lowPass)
        {
            add(lowerSlopeHandleId, toX(f / r) - off, y0, slopeShape, 1);
        }
    }

    // The level handle sits at gain plus or minus secondLevel, moved a further 4 handleOffsets
    // along y and pointing the other way for negative gain. moveSideHandle removes the same 4
    // offsets.
    if (showLevelHandle && hasLevel(band.type))
    {
        if (band.gain >= 0.0f)
            add(levelHandleId, toX(f), toY(band.gain + band.secondLevel) + 4.0f * off, teeShape, 2);
        else
            add(levelHandleId, toX(f), toY(band.gain - band.secondLevel) - 4.0f * off, teeShape, 0);
    }
}

// Dragging a band handle sets frequency from x and, for all but cut types, gain from y; the
// listeners are told before the band is stored. Any other editor handle, while a band is active,
// is a side handle. The cursor text is refreshed in every case.
void EqualizerCurveEditor::handlePositionChanged(int id, Handle& handle)
{
    if (bands.contains(id))
    {
        BandDefinition band = bands[id];
        band.frequency = toFrequency(handle.position.x);
        band.gain = isCutType(band.type) ? 0.0f : toGain(handle.position.y);
        sendBandDefinitionChanged(id, band);
        setBand(id, band, true);
        // The handle snaps to where the stored band puts it.
        handle = getHandle(id);
        repaint();
    }
    else if (id <= lastEditorHandleId && activeBand >= 0)
    {
        moveSideHandle(id, handle);
    }
    updateCursorText();
}

// The inverse of the side handles' placement: a bandwidth handle at f 2^(bw/2) gives back bw, a slope handle at
// f r gives back 12 / (r - 1).
void EqualizerCurveEditor::moveSideHandle(int id, Handle& handle)
{
    BandDefinition band = getBand(activeBand);
    const float c = band.frequency;
    const float off = handleOffset;
    const bool upper = isUpperSideHandle(id);
    // The handle's offset is removed before the conversion, so a handle left where addSideHandles
    // put it reads back its own frequency.
    const float fp = toFrequency(upper ? handle.position.x - off : handle.position.x + off);

    float reference = c;
    // Slope handles of bandwidth types measure from the bandwidth edge on the pointer's side,
    // since they were placed at fl / r and fh * r.
    if (id != lowerBandwidthHandleId && id != upperBandwidthHandleId && isBandwidthType(band.type))
    {
        const float t = std::pow(2.0f, band.bandwidth / 2.0f);
        reference = fp > c ? c * t : c / t;
    }

    // A handle dragged across the centre gives ratio 1, which means bandwidth 0 or an infinite
    // slope. A slope handle between its edge and the centre gives a ratio below 1, which is also
    // infinite. Example: centre 1000 Hz, bandwidth 2, upper slope handle at 3000 Hz gives
    // reference 2000, ratio 1.5 and slope 12 / 0.5 = 24.
    float ratio = 1.0f;
    if (upper && fp > c)
        ratio = fp / reference;
    else if (! upper && fp < c)
        ratio = reference / fp;

    switch (id)
    {
        case levelHandleId:
            band.secondLevel = band.gain >= 0.0f ? toGain(handle.position.y - 4.0f * off) - band.gain
                                                 : band.gain - toGain(handle.position.y + 4.0f * off);
            break;
        case lowerBandwidthHandleId:
        case upperBandwidthHandleId:
            // An upper bandwidth handle at 2000 Hz around a 1000 Hz centre gives ratio 2 and a
            // bandwidth of 2 log2 2 = 2 octaves.
            band.bandwidth = 2.0f * std::log2(std::max(ratio, 1.0f));
            break;
        case lowerSlopeHandleId:
        case upperSlopeHandleId:
            // A ratio of 1 gives an infinite slope, which the listener clamps.
            band.slope = 12.0f / std::max(ratio - 1.0f, 0.0f);
            break;
        default:
            break;
    }

    const int bandId = activeBand;
    sendBandDefinitionChanged(bandId, band);
    setBand(bandId, band, true);
    // Every handle is rebuilt because each side handle's place depends on the changed band. The
    // dragged handle is then replaced by its rebuilt copy.
    updateHandles();
    handle = getHandle(id);
}

// Focus on a band handle (ids 0 to lastBandId) makes that band active, telling the listeners only
// when it changes. It also rebuilds handles and curves so the side handles move to that band.
// Focus on any other handle only refreshes the cursor text.
void EqualizerCurveEditor::handleFocusChanged(int id)
{
    if (id >= 0 && id <= lastBandId)
    {
        if (bands.contains(id) && id != activeBand)
        {
            activeBand = id;
            callFromLast(bandListeners, [&](Listener& l) { l.activeBandChanged(this, id); });
        }
        updateHandles();
        updateCurves();
        repaint();
    }
    updateCursorText();
}

// Only band handles ask for a reset, and a double click on a side handle does nothing. The
// listeners decide what a reset does.
void EqualizerCurveEditor::handleDoubleClick(int id, Handle&)
{
    if (bands.contains(id))
        callFromLast(bandListeners, [&](Listener& l) { l.resetBand(this, id); });
}

// The editor adds no band itself; it passes the point's frequency and gain to the listeners.
void EqualizerCurveEditor::backGroundDoubleClick(const juce::Point<float>& normalised)
{
    const float frequency = toFrequency(normalised.x);
    const float gain = toGain(normalised.y);
    callFromLast(bandListeners, [&](Listener& l) { l.newBandRequest(this, frequency, gain); });
}

// A wheel step of dy 1 adds 6 dB/oct of slope to shelves, passes and tilt, unless their slope is
// fixed. For bandwidth types, Ctrl steers the slope and Shift the gain by dy dB. Otherwise dy adds
// 0.5 octave of bandwidth and horizontal dx adds 6 dB/oct of slope.
void EqualizerCurveEditor::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (activeBand < 0)
        return;

    BandDefinition band = getBand(activeBand);
    const float dx = wheel.deltaX;
    const float dy = wheel.deltaY;
    const bool ctrl = event.mods.isCtrlDown();
    const bool shift = event.mods.isShiftDown();

    switch (band.type)
    {
        case BandType::lowShelf:
        case BandType::highShelf:
        case BandType::highPass:
        case BandType::lowPass:
        case BandType::tilt:
            if (! band.fixedSlope)
                band.slope += 6.0f * dy;
            break;
        case BandType::peak:
        case BandType::bandStop:
        case BandType::bandPass:
            if (ctrl)
            {
                band.slope += 6.0f * dy;
            }
            else if (shift)
            {
                band.gain += dy;
            }
            else
            {
                band.bandwidth += 0.5f * dy;
                band.slope += 6.0f * dx;
            }
            break;
        default:
            break;
    }

    // No limits here: the listeners clamp.
    const int id = activeBand;
    // The begin and end calls frame the change as one gesture for the listeners.
    callFromLast(bandListeners, [&](Listener& l) { l.bandGestureChange(true, this, id); });
    sendBandDefinitionChanged(id, band);
    callFromLast(bandListeners, [&](Listener& l) { l.bandGestureChange(false, this, id); });
    setBand(id, band, true);
    repaint();
}

void EqualizerCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    // With the keyboard shown, presses in the bottom 24 pixels tune the band and never reach the
    // curve editor.
    if (showKeyboard && event.y > getHeight() - 24)
    {
        pressKeyboard(event);
        return;
    }

    CurveEditor::mouseDown(event);
    if (! hasActiveBand())
        return;

    // The modes last only while the button or the key is held: the release restores those of this copy.
    gestureBand = bands[activeBand];
    const bool ctrl = event.mods.isCtrlDown();
    const bool shift = event.mods.isShiftDown();
    const bool right = event.mods.isRightButtonDown();
    // Ctrl alone, or the right button, listens; Shift alone without the right button bypasses, so
    // the two never both hold here. A mode is sent only when the band did not already have it.
    const bool listen = (ctrl && ! shift) || right;
    const bool bypass = shift && ! ctrl && ! right;
    if ((listen && ! gestureBand.listen) || (bypass && ! gestureBand.bypass))
        sendBandModeChanged(listen, bypass);
}

// While a handle is dragged, holding Ctrl or Shift adds listen or bypass, and releasing them falls
// back to the modes saved at the press. The keys therefore never clear a mode the band already
// had. A message goes out only when the result differs from the stored band.
void EqualizerCurveEditor::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    if (state != handleDragging || ! hasActiveBand())
        return;

    const bool ctrl = modifiers.isCtrlDown();
    const bool shift = modifiers.isShiftDown();
    const bool listen = (ctrl && ! shift) || gestureBand.listen;
    const bool bypass = (shift && ! ctrl) || gestureBand.bypass;
    const BandDefinition band = bands[activeBand];
    if (listen != band.listen || bypass != band.bypass)
        sendBandModeChanged(listen, bypass);
}

// After the press the band gets back the modes saved in mouseDown, if a key or the button changed
// them.
void EqualizerCurveEditor::mouseUp(const juce::MouseEvent& event)
{
    CurveEditor::mouseUp(event);
    if (! hasActiveBand())
        return;

    const BandDefinition band = bands[activeBand];
    if (band.listen != gestureBand.listen || band.bypass != gestureBand.bypass)
        sendBandModeChanged(gestureBand.listen, gestureBand.bypass);
}

void EqualizerCurveEditor::resized()
{
    // Nine pixels as a fraction of the width, so side handles keep the same pixel gap at any size.
    handleOffset = 9.0f / static_cast<float>(getWidth());
}

// Band handles show frequency and, except for high- and low-pass, gain; side handles show the
// value they edit. With no active band the text is cleared. Focus on anything else returns without
// changing the text shown.
void EqualizerCurveEditor::updateCursorText()
{
    if (activeBand < 0)
    {
        setCursorInfo({});
        return;
    }

    const BandDefinition band = getBand(activeBand);
    const int focused = focusedHandle;
    juce::String text;
    if (focused == activeBand)
    {
        if (band.type >= BandType::lowShelf && band.type <= BandType::tilt)
        {
            text = getFrequencyInfo(band.frequency);
            if (band.type != BandType::highPass && band.type != BandType::lowPass)
                text << juce::String::formatted(", %.1f dB", band.gain);
        }
    }
    else if (focused == lowerBandwidthHandleId || focused == upperBandwidthHandleId)
    {
        text = formatTranslated("%.2f oct.", band.bandwidth);
    }
    else if (focused == lowerSlopeHandleId || focused == upperSlopeHandleId)
    {
        text = formatTranslated("%.1f dB / oct.", band.slope);
    }
    else if (focused == levelHandleId)
    {
        text = formatTranslated("%.1f dB", band.secondLevel);
    }
    else
    {
        return;
    }
    setCursorInfo(text);
}

// Counts the semitones n from referencePitch, which is named A4. With a 440 Hz reference, 261.6 Hz
// gives n -9, name index 39 % 12 = 3 (C) and octave 48 / 12 = 4, so C4. n >= -48 keeps the modulo
// and the division non-negative, so nothing below A0 is named. A frequency of 0 or less gives a
// non-finite value and no note.
juce::String EqualizerCurveEditor::getFrequencyInfo(float frequency) const
{
    static const char* const noteNames[] = { "A", "Bb", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "Ab" };

    auto text = juce::String::formatted("%.1f Hz", frequency);
    const float semitones = 12.0f * std::log2(frequency / referencePitch);
    if (std::isfinite(semitones))
    {
        const int n = juce::roundToInt(semitones);
        if (n >= -48)
            text << " (" << noteNames[(n + 48) % 12] << (n + 57) / 12 << ")";
    }
    return text;
}

void EqualizerCurveEditor::getCursorInfoFromPoint(const juce::Point<float>& normalised, juce::String& text)
{
    // Shows what the pointer's position would mean as a band: its frequency, nearest note and
    // gain.
    text = getFrequencyInfo(toFrequency(normalised.x)) + juce::String::formatted(", %.1f dB", toGain(normalised.y));
}
