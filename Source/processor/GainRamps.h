#pragma once

#include <vector>

#include "processor/DynamicsEngine.h"
#include "processor/SampleRamp.h"

namespace tessival
{
/*  The values that act on the gain after the envelope followers: wet/dry, gain compensation,
    output gain and the release2 weight. Each moves to a new value over 20 ms, sample by sample:
    long enough that even a 12 dB step changes the gain by less than 0.03 dB from one sample to
    the next, which no ear hears as a step, and short enough that automation and a gain-match
    click land where the engineer put them. Audio thread, except prepare.
*/
class GainRamps
{
public:
    static constexpr double rampSeconds = 0.02;

    struct Targets
    {
        float wet = 1.0f, compensation = 1.0f, outputGain = 1.0f, release2Weight = 0.0f;
        bool operator== (const Targets&) const = default;
    };

    void prepare (double hostRate, int maxProcessingSamples);
    void growFor (int processingSamples);

    // At the targets at once.
    void settle (const Targets& targets) noexcept;

    // Moves towards the targets over the block's n processing samples.
    void advance (const Targets& targets, int numSamples, int rateFactor) noexcept
    {
        if (mixRamps || weightRamps || ! (targets == targetsNow))
            move (targets, numSamples, rateFactor);
    }
    // Hands the block's mixes and release2 weight to the stages: constant unless a value ramps.
    // Needs the block's mid/side choice, since compensation and output gain act in the last
    // stage that runs.
    void assignTo (StageSettings& settings) const noexcept;

private:
    enum Value
    {
        wet,
        compensation,
        outputGain,
        release2Weight,
        numValues
    };

    void move (const Targets& targets, int numSamples, int rateFactor) noexcept;
    void setTargets (const Targets& targets, int rateFactor) noexcept;
    bool anyMixRamps() const noexcept;

    Targets targetsNow;
    bool mixRamps = false, weightRamps = false; // this block's

    std::array<LinearRamp, numValues> ramps;
    std::array<std::vector<float>, numValues> values; // per processing sample of the block, while ramping
    std::vector<float> ones;
};
} // namespace tessival
