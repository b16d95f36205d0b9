#include "Loudness.h"

#include <ebur128.h>

#include "RenderOptions.h"

namespace tessival::render
{
namespace
{
struct StateDeleter
{
    void operator() (ebur128_state* state) const noexcept { ebur128_destroy (&state); }
};
using MeterState = std::unique_ptr<ebur128_state, StateDeleter>;

// The loudspeaker position the weighting needs, from the channel's role in the layout.
int ituPositionOf (juce::AudioChannelSet::ChannelType type)
{
    using T = juce::AudioChannelSet::ChannelType;
    switch (type)
    {
        case T::right: return EBUR128_Mm030;
        case T::centre: return EBUR128_Mp000;
        case T::LFE:
        case T::LFE2: return EBUR128_UNUSED;
        case T::leftSurround: return EBUR128_Mp110;
        case T::rightSurround: return EBUR128_Mm110;
        case T::leftSurroundSide: return EBUR128_Mp090;
        case T::rightSurroundSide: return EBUR128_Mm090;
        case T::leftSurroundRear: return EBUR128_Mp135;
        case T::rightSurroundRear: return EBUR128_Mm135;
        case T::centreSurround: return EBUR128_Mp180;
        case T::wideLeft: return EBUR128_Mp060;
        case T::wideRight: return EBUR128_Mm060;
        case T::topFrontLeft: return EBUR128_Up030;
        case T::topFrontRight: return EBUR128_Um030;
        case T::topFrontCentre: return EBUR128_Up000;
        case T::topMiddle: return EBUR128_Tp000;
        case T::topSideLeft: return EBUR128_Up090;
        case T::topSideRight: return EBUR128_Um090;
        case T::topRearLeft: return EBUR128_Up135;
        case T::topRearRight: return EBUR128_Um135;
        case T::topRearCentre: return EBUR128_Up180;
        default: return EBUR128_Mp030; // front and anything unnamed: weight one, as left
    }
}

void check (int status, const char* what)
{
    if (status != EBUR128_SUCCESS)
        throw RenderError (std::string ("loudness measurement failed: ") + what);
}

double truePeakOf (ebur128_state* meter, int channels)
{
    double peak = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double channelPeak = 0.0;
        check (ebur128_true_peak (meter, (unsigned int) ch, &channelPeak), "true peak");
        peak = std::max (peak, channelPeak);
    }
    return 20.0 * std::log10 (peak);
}
} // namespace

struct LoudnessMeter::Meter
{
    MeterState state;
};

LoudnessMeter::LoudnessMeter (int channels, double sampleRate, const juce::AudioChannelSet& layout)
    : meter (std::make_unique<Meter>()), numChannels (channels), gatingBlock ((juce::int64) std::ceil (0.4 * sampleRate))
{
    meter->state.reset (ebur128_init ((unsigned int) channels, (unsigned long) std::lround (sampleRate),
                                      EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
    if (meter->state == nullptr)
        throw RenderError ("cannot measure loudness of " + std::to_string (channels) + " channels at "
                           + std::to_string (std::lround (sampleRate)) + " Hz");

    for (int ch = 0; ch < channels; ++ch)
        check (ebur128_set_channel (meter->state.get(), (unsigned int) ch, ituPositionOf (layout.getTypeOfChannel (ch))), "channel map");
}

LoudnessMeter::~LoudnessMeter() = default;

// The meter takes interleaved frames.
void LoudnessMeter::add (const juce::AudioBuffer<float>& audio, int start, int n)
{
    interleaved.resize ((size_t) (n * numChannels));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* source = audio.getReadPointer (ch, start);
        for (int i = 0; i < n; ++i)
            interleaved[(size_t) (i * numChannels + ch)] = source[i];
    }
    check (ebur128_add_frames_float (meter->state.get(), interleaved.data(), (size_t) n), "frames refused");
    samples += n;
}

LoudnessFigures LoudnessMeter::figures() const
{
    LoudnessFigures figures;
    figures.truePeakDbtp = truePeakOf (meter->state.get(), numChannels);
    if (samples < gatingBlock)
    {
        figures.tooShort = true;
        figures.integratedLufs = figures.rangeLu = std::numeric_limits<double>::quiet_NaN();
        return figures;
    }
    check (ebur128_loudness_global (meter->state.get(), &figures.integratedLufs), "integrated loudness");
    check (ebur128_loudness_range (meter->state.get(), &figures.rangeLu), "loudness range");
    return figures;
}
} // namespace tessival::render
