#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival::render
{
// What a loudness meter after EBU R 128 shows for a whole file. Silence has no integrated
// loudness and no peak: those read minus infinity. A file shorter than one 400 ms gating block
// has no loudness at all: it reads NaN, with `tooShort` set.
struct LoudnessFigures
{
    double integratedLufs = 0.0;
    double rangeLu = 0.0;
    double truePeakDbtp = 0.0;
    bool tooShort = false;
};

inline constexpr const char* tooShortForLoudness = "shorter than the 400 ms gating block";

// Measures audio laid out as `layout`, fed a block at a time: each channel weighted by its
// loudspeaker position (surrounds louder, LFE left out), true peak over all channels. Throws
// RenderError.
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, double sampleRate, const juce::AudioChannelSet& layout);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& audio, int start, int n);
    LoudnessFigures figures() const;

private:
    struct Meter;
    std::unique_ptr<Meter> meter;
    int numChannels;
    juce::int64 samples = 0, gatingBlock;
    std::vector<float> interleaved;
};
} // namespace tessival::render
