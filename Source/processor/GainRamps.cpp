/*
 * Keeps a LinearRamp and a per-sample buffer for each of wet, compensation, output gain and
 * release2 weight. The header's advance calls move only while a ramp runs or the targets change.
 * move sets the new targets and fills the buffers of the values that ramp, and assignTo hands the
 * stages either those buffers or the constant targets. prepare sets the buffer sizes and ramp
 * lengths, and growFor enlarges the buffers for longer blocks.
 */
#include "processor/GainRamps.h"

#include <cmath>

namespace tessival
{
void GainRamps::prepare (double hostRate, int maxProcessingSamples)
{
    for (auto& ramp : ramps)
        ramp.setLength ((int) std::lround (hostRate * rampSeconds));
    for (auto& v : values)
        v.assign ((std::size_t) std::max (maxProcessingSamples, 1), 0.0f);
    ones.assign (values[0].size(), 1.0f);
}

void GainRamps::growFor (int processingSamples)
{
    // The buffers never shrink. prepare and growFor keep every buffer the same size as ones, so
    // ones' size stands for all of them.
    if ((std::size_t) processingSamples <= ones.size())
        return;
    for (auto& v : values)
        v.resize ((std::size_t) processingSamples);
    ones.resize ((std::size_t) processingSamples, 1.0f);
}

void GainRamps::settle (const Targets& t) noexcept
{
    targetsNow = t;
    ramps[wet].settle (t.wet);
    ramps[compensation].settle (t.compensation);
    ramps[outputGain].settle (t.outputGain);
    ramps[release2Weight].settle (t.release2Weight);
}

void GainRamps::setTargets (const Targets& t, int rateFactor) noexcept
{
    ramps[wet].setTarget (t.wet, rateFactor);
    ramps[compensation].setTarget (t.compensation, rateFactor);
    ramps[outputGain].setTarget (t.outputGain, rateFactor);
    ramps[release2Weight].setTarget (t.release2Weight, rateFactor);
}

bool GainRamps::anyMixRamps() const noexcept
{
    return ramps[wet].ramping() || ramps[compensation].ramping() || ramps[outputGain].ramping();
}

void GainRamps::move (const Targets& targets, int numSamples, int rateFactor) noexcept
{
    targetsNow = targets;
    setTargets (targets, rateFactor);
    const auto n = std::min (numSamples, (int) ones.size());

    mixRamps = anyMixRamps();
    // The three mix values are filled together or not at all, so assignTo's ramp pointers are
    // always all valid for the block.
    for (auto v : { wet, compensation, outputGain })
    {
        if (mixRamps)
            ramps[v].fill (values[v].data(), n);
        else
            ramps[v].advance (n);
    }

    weightRamps = ramps[release2Weight].ramping();
    if (weightRamps)
        ramps[release2Weight].fill (values[release2Weight].data(), n);
}

void GainRamps::assignTo (StageSettings& s) const noexcept
{
    const auto wetNow = ramps[wet].target();
    s.midSideMix = { wetNow, ramps[compensation].target(), ramps[outputGain].target() };
    // When the mid/side stage runs it applies compensation and output gain itself, so the stereo
    // stage gets only wet, with unity for both.
    s.stereoMix = s.midSideStageRuns() ? samples::StageMix { wetNow, 1.0f, 1.0f } : s.midSideMix;
    s.stereoRamp = s.midSideRamp = {};
    if (mixRamps)
    {
        s.midSideRamp = { values[wet].data(), values[compensation].data(), values[outputGain].data() };
        s.stereoRamp = s.midSideStageRuns() ? samples::VaryingMix { values[wet].data(), ones.data(), ones.data() } : s.midSideRamp;
    }

    s.release2Weight = ramps[release2Weight].target();
    s.release2Weights = weightRamps ? values[release2Weight].data() : nullptr;
}
} // namespace tessival
