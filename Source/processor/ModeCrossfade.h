#pragma once

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/AnalysisFeed.h"
#include "processor/DynamicsEngine.h"
#include "processor/SampleRamp.h"

namespace tessival
{
// The settings that change what the stages are rather than how much they do.
struct EngineMode
{
    bool asymmetric = false, external = false, centreFeeds = true, lfeFeeds = false, midToSide = false, midSideStage = false;
    int soloMode = 0;

    static EngineMode of (const StageSettings& s) noexcept
    {
        return { s.asymmetric, s.external, s.centreFeeds, s.lfeFeeds, s.midToSide, s.midSideStage, s.soloMode };
    }
    void applyTo (StageSettings& s) const noexcept;
    bool operator== (const EngineMode&) const = default;
};

/*  A switch of mode (asymmetric, the sidechain source, which channels feed the detector,
    mid-to-side, the mid/side stage on or off, a solo) crosses over 10 ms from the output of the
    mode before to that of the new one. For that time the stages run twice: the live engine in
    the new mode, and a copy of it taken at the switch in the old one, on a copy of the block;
    the copy's analysis frames go nowhere. A switch asked for while one crosses over waits for
    it to finish. Audio thread, except prepare.
*/
class ModeCrossfade
{
public:
    static constexpr double fadeSeconds = 0.01;

    void prepare (double hostRate, int maxBlockSize, int numChannels, const DynamicsEngine& prepared);
    void growFor (int processingSamples);

    // Sets the block's mode: the one asked for, unless a switch is still crossing over. A
    // switch takes a copy of the engine as it is, before this block. With `settle` the mode
    // switches at once.
    void begin (StageSettings& settings, const DynamicsEngine& live, int hostSamples, int rateFactor, bool settle) noexcept
    {
        if (crossingThisBlock || EngineMode::of (settings) != applied)
            switchOrCross (settings, live, hostSamples, rateFactor, settle);
    }
    // Ends a crossover at once.
    void settle() noexcept
    {
        clock.finish();
        crossingThisBlock = false;
    }

    // Whether this block crosses over (begin has moved the clock on past it already).
    bool crossing() const noexcept { return crossingThisBlock; }
    // Whether the block needs the sidechain: either mode may listen to it while crossing.
    bool usesSidechain (const StageSettings& settings) const noexcept { return settings.external || (crossing() && before.external); }
    // While crossing: the settings of the mode switched from (their mixes still to be assigned
    // for it: see GainRamps).
    StageSettings previous (const StageSettings& settings) const noexcept;

    // While crossing: the engine of the old mode, its frames' sink, and a copy of the block to run it on.
    DynamicsEngine& previousEngine() noexcept { return engine; }
    AnalysisFeed& discardedFrames() noexcept { return feed; }
    juce::AudioBuffer<float>& copyOf (const juce::AudioBuffer<float>& block, int numSamples) noexcept;
    // output = the old mode's copy, crossing over to output.
    void crossOver (juce::AudioBuffer<float>& output, int numSamples) noexcept;

private:
    void switchOrCross (StageSettings& settings, const DynamicsEngine& live, int hostSamples, int rateFactor, bool settle) noexcept;

    EngineMode applied, before;
    DynamicsEngine engine;
    AnalysisFeed feed;
    FadeClock clock;
    bool crossingThisBlock = false;
    int fadeLength = 1;
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> scratchView;
    std::vector<float> shares;
    double rate = 44100.0;
};
} // namespace tessival
