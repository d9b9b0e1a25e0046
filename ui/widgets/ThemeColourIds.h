#pragma once

// The program's own colour ids, above JUCE's range, in one block of 256 ids per widget class. Both themes
// set every id; widgets read them with Component::findColour, so that a component may override any of them
// on itself. Each widget derives from its struct, so that Axis::tickColourId and AxisColourIds::tickColourId
// name the same id, and the themes can set the ids before the widgets exist.

struct AxisColourIds
{
    enum ColourIds
    {
        tickColourId = 0x2001100,
        textColourId = 0x2001101
    };
};

struct CurveEditorColourIds
{
    enum ColourIds
    {
        backgroundColourId = 0x2001300,
        outlineColourId = 0x2001301,
        gridColourId = 0x2001302,
        handleTextColourId = 0x2001303
    };
};

struct EqualizerCurveEditorColourIds
{
    enum ColourIds
    {
        mainCurveColourId = 0x2001400,
        curveFillColourId = 0x2001401
    };
};
