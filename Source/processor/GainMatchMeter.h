#pragma once

#include <array>
#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/SampleInterval.h"

namespace tessival
{
/*  Peak (held for five seconds) and one-second energy of the main input and output, and their
    differences in dB, so the editor can match the output level to the input. Audio thread
    writes; the editor reads the deltas and may clear the peak holds after a peak match.
*/
class GainMatchMeter
{
public:
    void prepare (double hostRate) noexcept;

    void measureInput (const juce::AudioBuffer<float>& input, int numSamples) noexcept;
    // After the bypass crossfade; updates the deltas (see deltaRefresh).
    void measureOutput (const juce::AudioBuffer<float>& output, int numSamples, bool bypassed) noexcept;

    float deltaPeakDb() const noexcept { return peakDelta.load (std::memory_order_relaxed); }
    float deltaEnergyDb() const noexcept { return energyDelta.load (std::memory_order_relaxed); }

    // Editor, after matching the output to the peak difference: the holds restart at the next block.
    void resetPeakHolds() noexcept;
    // Editor, after moving the output gain by gainDb: the output's one-second energy is taken as if
    // the last second had played at the new gain, so the energy difference shows the move at once
    // (and a second press of "Match" does not apply it twice).
    void outputGainMoved (float gainDb) noexcept;

    static constexpr int stretch = 64;

    // The one-second energy's one-pole, c per sample, summed up a stretch at a time: after L
    // samples it is c^L times the old energy plus the squares weighted by c^(L - 1 - i).
    struct Decay
    {
        double coefficient = 0.0;
        std::array<double, stretch + 1> power {};   // c^n
        std::array<float, stretch> weight {};       // c^(stretch - 1 - i)
    };

private:
    struct Side
    {
        double energy = 0.0;
        float peak = 0.0f, peakHold = 0.0f;
        int holdCountdown = 0;
        double rms = 0.0;

        void measure (const juce::AudioBuffer<float>& buffer, int numSamples, const Decay& oneSecond) noexcept;
        void hold (int holdSamples, int numSamples) noexcept;
    };

    void updateDeltas() noexcept;

    Side in, out;
    Decay decay;
    int holdSamples = 0;
    // Long enough for the output gain's ramp and the latency of every path the output takes.
    static constexpr double restartSeconds = 0.05;
    int restartSamples = 0, restartCountdown = 0;
    // The deltas are for the eye and for a match press: worked out once per 10 ms of audio, and
    // at once after a peak reset or an output gain move, rather than at every small block.
    SampleInterval deltaRefresh;
    std::atomic<float> peakDelta { 0.0f }, energyDelta { 0.0f };
    std::atomic<bool> peakResetRequested { false };
    std::atomic<float> pendingOutputGainDb { 0.0f };
};
} // namespace tessival
