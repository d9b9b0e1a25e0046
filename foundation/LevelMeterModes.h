#pragma once

// The level meter's two settings enumerations. They live in the foundation, apart from the meter, so that
// property values (Variant) can hold them; the meter derives from this struct, so that
// LevelMeter::LevelMeterMode and LevelMeterModes::LevelMeterMode name the same type.
struct LevelMeterModes
{
    // The meter's scale. The settings dialog offers 0 to 3; minimumLevel is not offered.
    enum LevelMeterMode : int
    {
        digitalFullScale = 0,
        kSystem20 = 1,
        kSystem14 = 2,
        kSystem12 = 3,
        minimumLevel = 4
    };

    enum MeasurementMode : int
    {
        samplePeak = 0,
        truePeak = 1
    };
};
