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

// Measures audio laid out as `layout`, fed a block at a time, after ITU-R BS.1770 and EBU Tech
// 3342: K-weighted, each channel weighted by its loudspeaker position (surrounds louder, LFE left
// out), 400 ms gating blocks every 100 ms and 3 s short-term windows every second, true peak over
// all channels from a 4x (2x from 96 kHz) polyphase interpolator. What it keeps grows by 88 bytes
// per second of audio: the gating blocks' and windows' energies.
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, double sampleRate, const juce::AudioChannelSet& layout);

    void add (const juce::AudioBuffer<float>& audio, int start, int n);
    LoudnessFigures figures() const;

    struct Biquad
    {
        double b0, b1, b2, a1, a2;
    };

    struct Channel
    {
        double weight = 1.0;
        double shelf1 = 0.0, shelf2 = 0.0, pass1 = 0.0, pass2 = 0.0; // the two stages' states
        double segmentSum = 0.0;                                      // of K-weighted squares
        std::vector<float> history;                                   // the interpolator's last inputs
    };

private:
    void filter (const juce::AudioBuffer<float>& audio, int start, int n);
    void closeSegment();

    Biquad shelf, highPass;
    std::vector<Channel> channels;
    Channel spare;
    int factor;
    std::vector<float> phases; // factor phases of the interpolator, each reversed for a forward sweep
    std::vector<float> work;
    float peak = 0.0f;

    juce::int64 samples = 0, segments = 0;
    int segmentLength, inSegment = 0;
    std::array<double, 30> recentSegments {};
    std::vector<double> blockEnergies, shortTermEnergies;
};
} // namespace tessival::render
