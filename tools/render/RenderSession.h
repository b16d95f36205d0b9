#pragma once

#include <functional>

#include "AudioFiles.h"
#include "processor/TessivalAudioProcessor.h"

namespace tessival::render
{
// Where a render hands what it reads and makes, in order, a piece at a time.
struct RenderTaps
{
    // Each piece has the main bus's channels and only the samples handed on.
    // The input file's samples.
    std::function<void (const juce::AudioBuffer<float>& audio)> input;
    // The output, as long as the input and aligned with it when latency compensation is on.
    std::function<void (const juce::AudioBuffer<float>& audio)> output;
    // The analysis frames taken while the input plays.
    std::function<void (const AnalysisFrame& frame)> frame;
};

struct RenderResult
{
    int latencySamples = 0;
    int droppedFrames = 0;
};

/*  One processor, set up from the command line and driven block by block the way a host
    drives it. Every setter throws RenderError/UsageError with a one-line message.
*/
class RenderSession
{
public:
    RenderSession (const juce::AudioChannelSet& layout, const juce::AudioChannelSet& sidechainLayout);

    void applyPreset (const juce::File& file);
    void restoreState (const juce::File& file);
    void saveState (const juce::File& file);
    // The settings as a preset file, written the way the editor saves one.
    void savePreset (const juce::File& file);
    void setParameter (const juce::String& id, const juce::String& value);
    juce::NormalisableRange<float> rangeOf (const juce::String& id);
    float plainValue (const juce::String& id);
    void setPlainValue (const juce::String& id, float plain);
    // Nodes as "x:y,x:y,..." and/or segment kinds as "0101"; either may be empty (kept as they are).
    void setCurve (int curveIndex, const juce::String& nodes, const juce::String& segments);

    // Plays the input (and sidechain) through the processor in blocks of `blockSize`, as a host
    // plays a file, and flushes the latency with silence. Memory does not grow with the length.
    RenderResult render (AudioFileReader& input, AudioFileReader* sidechain, int blockSize, bool latencyCompensation,
                         const RenderTaps& taps, const std::function<void (double)>& progress);

    TessivalAudioProcessor& processor() noexcept { return plugin; }

    // What --set takes: a line per parameter with its range, choices or switch.
    static juce::String parameterTable();

private:
    juce::RangedAudioParameter& parameter (const juce::String& id);
    // A view of the main bus's channels of a processed block: no copy.
    juce::AudioBuffer<float> mainChannelsOf (juce::AudioBuffer<float>& block, int start, int n) const;

    TessivalAudioProcessor plugin;
};
} // namespace tessival::render
