// The render tool's own loudness meter replaced Debian's libebur128 for speed: it must read what
// that library reads, for any blocking, rate and layout.
#include <gtest/gtest.h>

#include <ebur128.h>

#include "DemoSignal.h"
#include "Loudness.h"
#include "ProcessorHarness.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
// The LFE is excluded from the library's sum. Surrounds take the ±110° positions so the library
// weights them as surrounds, and every other channel is weighted like a front channel.
int libraryPositionOf (juce::AudioChannelSet::ChannelType type)
{
    using T = juce::AudioChannelSet::ChannelType;
    switch (type)
    {
        case T::LFE: return EBUR128_UNUSED;
        case T::leftSurround: return EBUR128_Mp110;
        case T::rightSurround: return EBUR128_Mm110;
        default: return EBUR128_Mp030;
    }
}

// This computes the reference figures with libebur128 by feeding the whole file in one call. True
// peak is the largest of the per-channel peaks, converted to dBTP.
render::LoudnessFigures libraryFigures (const juce::AudioBuffer<float>& audio, double rate, const juce::AudioChannelSet& layout)
{
    const auto channels = audio.getNumChannels();
    // Each figure read below needs its mode enabled here.
    auto* state = ebur128_init ((unsigned) channels, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    for (int ch = 0; ch < channels; ++ch)
        ebur128_set_channel (state, (unsigned) ch, libraryPositionOf (layout.getTypeOfChannel (ch)));
    // The library takes interleaved frames. For stereo, sample 3 of the right channel goes to
    // index 3 × 2 + 1 = 7.
    std::vector<float> interleaved ((size_t) (audio.getNumSamples() * channels));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < channels; ++ch)
            interleaved[(size_t) (i * channels + ch)] = audio.getSample (ch, i);
    ebur128_add_frames_float (state, interleaved.data(), (size_t) audio.getNumSamples());

    render::LoudnessFigures figures;
    ebur128_loudness_global (state, &figures.integratedLufs);
    ebur128_loudness_range (state, &figures.rangeLu);
    double peak = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (state, (unsigned) ch, &channelPeak);
        peak = std::max (peak, channelPeak);
    }
    // A silent file gives peak 0, so log10 yields -infinity. expectSame compares that case
    // exactly.
    figures.truePeakDbtp = 20.0 * std::log10 (peak);
    ebur128_destroy (&state);
    return figures;
}

// The file is fed in blocks, with the last one shortened. For example, 1000 samples at blockSize
// 512 arrive as 512 then 488.
render::LoudnessFigures meterFigures (const juce::AudioBuffer<float>& audio, double rate, const juce::AudioChannelSet& layout, int blockSize)
{
    render::LoudnessMeter meter (audio.getNumChannels(), rate, layout);
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        meter.add (audio, start, std::min (blockSize, audio.getNumSamples() - start));
    return meter.figures();
}

// Swells and decaying hits: loudness that moves, peaks between the samples. Below 12 kHz, where
// any true-peak interpolator worth the name agrees with any other.
juce::AudioBuffer<float> movingSignal (int channels, double rate, double seconds)
{
    // The swell runs from 0.1 to 0.9 through sin², with a phase that differs per channel. Every
    // half second a hit decays as exp(-30 t). Each channel's low tone and high burst are offset by
    // 40 Hz and 300 Hz per channel, so no two channels match.
    return makeSignal (channels, (int) (rate * seconds), [rate] (int ch, int i) {
        const auto t = i / rate;
        const auto swell = 0.1 + 0.8 * std::pow (std::sin (t * 0.9 + ch), 2.0);
        const auto hit = std::exp (-std::fmod (t, 0.5) * 30.0);
        const auto twoPi = juce::MathConstants<double>::twoPi;
        return (float) (swell * (0.5 * std::sin (twoPi * (180.0 + 40.0 * ch) * t) + 0.4 * hit * std::sin (twoPi * (11000.0 + 300 * ch) * t)));
    });
}

void expectSame (const render::LoudnessFigures& ours, const render::LoudnessFigures& library)
{
    // Silence gives the library a non-finite integrated loudness. EXPECT_NEAR on infinities
    // computes inf - inf = NaN and fails, so non-finite values must match exactly.
    if (std::isfinite (library.integratedLufs))
        EXPECT_NEAR (ours.integratedLufs, library.integratedLufs, 1e-6);
    else
        EXPECT_EQ (ours.integratedLufs, library.integratedLufs);
    EXPECT_NEAR (ours.rangeLu, library.rangeLu, 1e-6);
    // True peak gets 0.05 dB of slack because two interpolators may differ slightly between
    // samples. Loudness and range must agree to 1e-6.
    if (std::isfinite (library.truePeakDbtp))
        EXPECT_NEAR (ours.truePeakDbtp, library.truePeakDbtp, 0.05);
    else
        EXPECT_EQ (ours.truePeakDbtp, library.truePeakDbtp);
}
} // namespace

TEST (LoudnessMeter, ReadsWhatTheLibraryReadsForAnyBlockingRateAndLayout)
{
    // The cases cover rates from 44.1 to 192 kHz, mono, stereo and 5.1, and silence, each checked
    // against one library reading.
    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        double rate;
        juce::AudioChannelSet layout;
    } cases[] = {
        { "the demo", render::makeDemoSignal(), render::demoSampleRate, juce::AudioChannelSet::stereo() },
        { "stereo at 44.1 kHz", movingSignal (2, 44100.0, 12.0), 44100.0, juce::AudioChannelSet::stereo() },
        { "mono at 96 kHz", movingSignal (1, 96000.0, 8.0), 96000.0, juce::AudioChannelSet::mono() },
        { "5.1, surrounds weighted, LFE left out", movingSignal (6, 48000.0, 7.0), 48000.0, juce::AudioChannelSet::create5point1() },
        { "at 192 kHz", movingSignal (2, 192000.0, 4.0), 192000.0, juce::AudioChannelSet::stereo() },
        { "silence", makeSignal (2, 48000 * 5, [] (int, int) { return 0.0f; }), 48000.0, juce::AudioChannelSet::stereo() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto library = libraryFigures (c.audio, c.rate, c.layout);
        // Blocks of one sample, 512 samples, the prime 1013, and the whole file in one call. These
        // avoid any block size that lines up with the meter's internal steps.
        for (int blockSize : { 1, 512, 1013, c.audio.getNumSamples() })
        {
            SCOPED_TRACE (blockSize);
            expectSame (meterFigures (c.audio, c.rate, c.layout, blockSize), library);
        }
    }
}

// At 48 kHz, 0.399 s is 19152 samples, just under the 400 ms gating block of 19200. That leaves no
// loudness (NaN) but still a true peak. Exactly 0.4 s is long enough.
TEST (LoudnessMeter, AFileShorterThanOneGatingBlockHasATruePeakButNoLoudness)
{
    const auto audio = movingSignal (2, 48000.0, 0.399);
    const auto figures = meterFigures (audio, 48000.0, juce::AudioChannelSet::stereo(), 512);
    EXPECT_TRUE (figures.tooShort);
    EXPECT_TRUE (std::isnan (figures.integratedLufs));
    EXPECT_TRUE (std::isnan (figures.rangeLu));
    EXPECT_NEAR (figures.truePeakDbtp, libraryFigures (audio, 48000.0, juce::AudioChannelSet::stereo()).truePeakDbtp, 0.05);
    EXPECT_FALSE (meterFigures (movingSignal (2, 48000.0, 0.4), 48000.0, juce::AudioChannelSet::stereo(), 512).tooShort);
}
