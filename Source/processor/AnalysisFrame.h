#pragma once

#include <array>

namespace tessival
{
// One snapshot of detector levels and gains, 60 per second of audio, for the editor.
struct AnalysisFrame
{
    enum Field
    {
        stereoLevel0, stereoLevel1,
        positiveLevel0, positiveLevel1,
        negativeLevel0, negativeLevel1,
        midLevel, sideLevel,
        stereoGainDb0, stereoGainDb1,
        positiveGainDb0, positiveGainDb1,
        negativeGainDb0, negativeGainDb1,
        midGainDb, sideGainDb,
        numFields
    };

    bool flag = false; // always false as written by the engine
    std::array<float, numFields> values {};
};
} // namespace tessival
