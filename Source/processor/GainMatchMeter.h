#pragma once

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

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
    // After the bypass crossfade; updates the deltas.
    void measureOutput (const juce::AudioBuffer<float>& output, int numSamples, bool bypassed) noexcept;

    float deltaPeakDb() const noexcept { return peakDelta.load (std::memory_order_relaxed); }
    float deltaEnergyDb() const noexcept { return energyDelta.load (std::memory_order_relaxed); }

    // Editor, after matching the output to the peak difference: the holds restart at the next block.
    void resetPeakHolds() noexcept;

private:
    struct Side
    {
        double energy = 0.0;
        float peak = 0.0f, peakHold = 0.0f;
        int holdCountdown = 0;
        double rms = 0.0;

        void measure (const juce::AudioBuffer<float>& buffer, int numSamples, double coefficient) noexcept;
        void hold (int holdSamples, int numSamples) noexcept;
    };

    Side in, out;
    double energyCoefficient = 0.0;
    int holdSamples = 0;
    std::atomic<float> peakDelta { 0.0f }, energyDelta { 0.0f };
    std::atomic<bool> peakResetRequested { false };
};
} // namespace tessival
