#pragma once

#include <functional>

#include "processor/TessivalAudioProcessor.h"

namespace tessival::render
{
struct RenderResult
{
    juce::AudioBuffer<float> output; // aligned with the input when latency compensation is on
    int latencySamples = 0;
    std::vector<AnalysisFrame> frames;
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

    RenderResult render (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sidechain, double sampleRate,
                         int blockSize, bool latencyCompensation, const std::function<void (double)>& progress);

    TessivalAudioProcessor& processor() noexcept { return plugin; }

private:
    juce::RangedAudioParameter& parameter (const juce::String& id);

    TessivalAudioProcessor plugin;
};
} // namespace tessival::render
