/*
 * Synthesises a fixed ten-second stereo groove into one buffer. A low-passed saw bass runs across
 * the whole length. Then, for each half-second beat, a kick falls on even beats and on beats 7 and
 * 15, a snare on odd beats, and two panned hats on every beat, all summed with addSample and
 * normalised at the end. One Noise instance is drawn from in a fixed order, so the output repeats
 * exactly.
 */
#include "DemoSignal.h"

#include <cmath>

namespace tessival::render
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// A tiny deterministic noise source (no library randomness, so the demo never changes).
struct Noise
{
    // A linear congruential step; the top 24 bits over 2^23, minus one, give a value in [-1, 1).
    std::uint32_t state = 0x1234567u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / (float) (1u << 23) - 1.0f;
    }
};

void addKick (juce::AudioBuffer<float>& out, int start)
{
    double phase = 0.0;
    for (int i = 0; start + i < out.getNumSamples() && i < 24000; ++i)
    {
        const auto t = i / demoSampleRate;
        // Pitch glides from 155 Hz at the onset towards 45 Hz; at most 24000 samples, half a
        // second, and cut at the buffer's end.
        phase += twoPi * (45.0 + 110.0 * std::exp (-t * 30.0)) / demoSampleRate;
        const auto sample = (float) (0.9 * std::sin (phase) * std::exp (-t * 7.0));
        for (int ch = 0; ch < 2; ++ch)
            out.addSample (ch, start + i, sample);
    }
}

void addSnare (juce::AudioBuffer<float>& out, int start, Noise& noise)
{
    for (int i = 0; start + i < out.getNumSamples() && i < 12000; ++i)
    {
        const auto t = i / demoSampleRate;
        const auto body = 0.35 * std::sin (twoPi * 190.0 * t) * std::exp (-t * 25.0);
        const auto rattle = 0.5 * noise.next() * std::exp (-t * 16.0);
        // The left rattle at 0.9 of the right widens the snare.
        out.addSample (0, start + i, (float) (body + rattle * 0.9));
        out.addSample (1, start + i, (float) (body + rattle));
    }
}

void addHat (juce::AudioBuffer<float>& out, int start, Noise& noise, float pan)
{
    float previous = 0.0f;
    for (int i = 0; start + i < out.getNumSamples() && i < 3000; ++i)
    {
        const auto white = noise.next();
        const auto bright = white - previous; // crude high-pass
        previous = white;
        const auto sample = 0.12f * bright * (float) std::exp (-i / demoSampleRate * 60.0);
        // A pan of -0.3 gives gains of 1.3 left and 0.7 right.
        out.addSample (0, start + i, sample * (1.0f - pan));
        out.addSample (1, start + i, sample * (1.0f + pan));
    }
}

void addBass (juce::AudioBuffer<float>& out)
{
    static constexpr double notes[] { 55.0, 55.0, 65.41, 49.0 }; // A1 A1 C2 G1, one per bar
    const auto beat = (int) (demoSampleRate * 0.5);
    double phase = 0.0, lowPassed = 0.0;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        // A bar is four beats, 96000 samples, so ten seconds span five bars and the fifth wraps
        // back to the first note.
        const auto bar = (i / (beat * 4)) % 4;
        const auto withinEighth = (i % (beat / 2)) / demoSampleRate;
        // Phase counts cycles, wrapped into [0, 1) for a saw from -1 to 1.
        phase += notes[bar] / demoSampleRate;
        phase -= std::floor (phase);
        const auto saw = 2.0 * phase - 1.0;
        lowPassed += 0.08 * (saw - lowPassed);
        // The envelope restarts every eighth note, 12000 samples.
        const auto envelope = 0.35 + 0.65 * std::exp (-withinEighth * 9.0);
        const auto sample = (float) (0.45 * lowPassed * envelope);
        out.addSample (0, i, sample);
        out.addSample (1, i, sample);
    }
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal()
{
    const auto length = (int) (demoSampleRate * 10.0);
    const auto beat = (int) (demoSampleRate * 0.5);
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    Noise noise;

    addBass (out);
    // Twenty beats fit the ten seconds; kicks, snares and hats that start near the end are cut at
    // the buffer's length.
    for (int b = 0; b * beat < length; ++b)
    {
        if (b % 2 == 0 || b % 8 == 7)
            addKick (out, b * beat);
        if (b % 2 == 1)
            addSnare (out, b * beat, noise);
        addHat (out, b * beat, noise, -0.3f);
        addHat (out, b * beat + beat / 2, noise, 0.3f);
    }

    // Peaks around -1 dBFS, as a mixed drum bus would arrive.
    const auto peak = out.getMagnitude (0, length);
    if (peak > 0.0f)
        out.applyGain (0.89f / peak);
    return out;
}
} // namespace tessival::render
