/*
 * Fills a SpeakerDescription from the row of speakerTable at the id's integer value. The row
 * supplies the position, the short name and the long name, which is passed through the translation
 * hook. Only ids that have a row of their own are looked up; any other id keeps the default
 * position and cut-off.
 */
#include "processing/SpeakerDescription.h"

#include "foundation/Localization.h"

namespace zolt::audio
{
namespace
{
struct SpeakerRow
{
    const char* shortName;
    const char* longName;
    float x, y, z;
};

// Indexed by the integer value of SpeakerId.
constexpr SpeakerRow speakerTable[] = {
    { "N/A", "Undefined", 0.0f, 0.0f, 0.0f },
    { "M", "Mono", 0.0f, 1.0f, 0.0f },
    { "L", "Left", -1.0f, 1.0f, 0.0f },
    { "R", "Right", 1.0f, 1.0f, 0.0f },
    { "C", "Center", 0.0f, 1.0f, 0.0f },
    { "LFE", "Low frequency effects", 0.0f, -1.0f, 0.0f },
    { "LS", "Left surround", -1.0f, -1.0f, 0.0f },
    { "RS", "Right surround", 1.0f, -1.0f, 0.0f },
    { "LC", "Left of center", -0.5f, 1.0f, 0.0f },
    { "RC", "Right of center", 0.5f, 1.0f, 0.0f },
    { "S", "Surround", 0.0f, -1.0f, 0.0f },
    { "SL", "Side left", -1.0f, 0.0f, 0.0f },
    { "SR", "Side right", 1.0f, 0.0f, 0.0f },
    { "TM", "Top middle", 0.0f, 0.0f, 1.0f },
    { "TFL", "Top front left", -1.0f, 1.0f, 1.0f },
    { "TFC", "Top front center", 0.0f, 1.0f, 1.0f },
    { "TFR", "Top front right", 1.0f, 1.0f, 1.0f },
    { "TRL", "Top rear left", -1.0f, -1.0f, 1.0f },
    { "TRC", "Top rear center", 0.0f, -1.0f, 1.0f },
    { "TRR", "Top rear right", 1.0f, -1.0f, 1.0f },
    { "TSL", "Top side left", -1.0f, 0.0f, 1.0f },
    { "TSR", "Top side right", 1.0f, 0.0f, 1.0f },
};

// Counted from the table itself, so the accepted ids run from 1 to numSpeakerRows - 1, which is 21
// for the rows shown.
constexpr int numSpeakerRows = int(sizeof(speakerTable) / sizeof(speakerTable[0]));
} // namespace

SpeakerDescription::SpeakerDescription(SpeakerId speakerId)
    : id(speakerId)
{
    const int value = static_cast<int>(speakerId);
    // Undefined (0), negative ids and ids past the table all take this path: they keep the default
    // position and cut-off, and get row 0's names untranslated.
    if (value < 1 || value >= numSpeakerRows)
    {
        shortName = speakerTable[0].shortName;
        longName = speakerTable[0].longName;
        return;
    }

    const SpeakerRow& row = speakerTable[value];
    x = row.x;
    y = row.y;
    z = row.z;
    // Only the LFE speaker gets a 120 Hz cut-off; every other row keeps -1.
    lfeCutoff = speakerId == SpeakerId::LFE ? 120.0f : -1.0f;
    shortName = row.shortName;
    longName = zolt::localization::translate(row.longName);
}
} // namespace zolt::audio
