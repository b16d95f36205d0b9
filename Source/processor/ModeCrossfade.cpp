/*
 * Switches the stages between modes with a crossfade. switchOrCross records the mode asked for,
 * copies the live engine into a buffer of the same size, and starts a fade clock. While the fade
 * runs, previous rebuilds the old mode's settings, copyOf gives the old engine its own copy of the
 * block, and crossOver blends that copy's output into the live output using per-sample shares.
 * prepare and growFor do all the allocation, so a switch allocates nothing.
 */
#include "processor/ModeCrossfade.h"

#include <cmath>

#include "processor/SampleKernels.h"

namespace tessival
{
void EngineMode::applyTo (StageSettings& s) const noexcept
{
    s.asymmetric = asymmetric;
    s.external = external;
    s.centreFeeds = centreFeeds;
    s.lfeFeeds = lfeFeeds;
    s.midToSide = midToSide;
    s.midSideStage = midSideStage;
    s.soloMode = soloMode;
}

void ModeCrossfade::prepare (double hostRate, int maxBlockSize, int numChannels, const DynamicsEngine& prepared)
{
    rate = hostRate;
    // At 48 kHz this is 480 host-rate samples; the floor of 1 keeps a very low rate from giving a
    // fade with no length.
    fadeLength = std::max ((int) std::lround (hostRate * fadeSeconds), 1);
    engine = prepared; // the same sizes as the live engine, so that copying it later allocates nothing
    feed.prepare (hostRate, maxBlockSize);
    // Sized to eight processing samples per host sample, so the old engine's copy and its shares
    // fit after rate conversion.
    const auto processingSamples = std::max (maxBlockSize, 1) * 8;
    scratch.setSize (std::max (numChannels, 1), processingSamples);
    shares.assign ((std::size_t) processingSamples, 1.0f);
    settle();
}

void ModeCrossfade::growFor (int processingSamples)
{
    engine.growFor (processingSamples);
    if (processingSamples <= scratch.getNumSamples())
        return;
    scratch.setSize (scratch.getNumChannels(), processingSamples, false, false, true);
    shares.resize ((std::size_t) processingSamples, 1.0f);
}

void ModeCrossfade::switchOrCross (StageSettings& s, const DynamicsEngine& live, int hostSamples, int rateFactor, bool settle) noexcept
{
    const auto wanted = EngineMode::of (s);
    // Finishing the clock first lets a settled switch happen even in the middle of a fade, and
    // skips the engine copy.
    if (settle)
        clock.finish();
    // A new mode asked for during a fade is not lost: begin keeps calling here until applied
    // matches it.
    if (! clock.running() && wanted != applied)
    {
        before = std::exchange (applied, wanted);
        if (! settle)
        {
            engine = live;
            clock.start (fadeLength, rateFactor);
        }
    }
    // While a later switch waits, this puts the mode still fading back into s, overriding what the
    // caller asked for.
    applied.applyTo (s);

    crossingThisBlock = clock.running();
    if (crossingThisBlock)
    {
        // For example, 128 host samples at a factor of 4 fill 512 shares, capped at what prepare
        // and growFor allocated.
        clock.fill (shares.data(), std::min (hostSamples * rateFactor, (int) shares.size()));
        feed.beginBlock (hostSamples, rate, rateFactor, s.bypassed, before.midSideStage);
    }
}

StageSettings ModeCrossfade::previous (const StageSettings& s) const noexcept
{
    auto old = s;
    before.applyTo (old);
    return old;
}

juce::AudioBuffer<float>& ModeCrossfade::copyOf (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const auto channels = std::min (block.getNumChannels(), scratch.getNumChannels());
    const auto n = std::min (numSamples, scratch.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        scratch.copyFrom (ch, 0, block, ch, 0, n);
    // scratchView only points at scratch and is cut to the block's channels and length, so the old
    // engine sees the block's shape without a second allocation.
    scratchView.setDataToReferTo (scratch.getArrayOfWritePointers(), channels, n);
    return scratchView;
}

void ModeCrossfade::crossOver (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    const auto channels = std::min (output.getNumChannels(), scratch.getNumChannels());
    const auto n = std::min (numSamples, scratch.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        samples::crossfade (output.getWritePointer (ch), scratch.getReadPointer (ch), shares.data(), n);
}
} // namespace tessival
