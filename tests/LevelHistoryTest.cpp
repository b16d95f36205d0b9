// The level history behind each curve view: which levels a view keeps, how it scrolls, and
// which series it fills in which colour for each input and mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gl/LevelHistory.h"

namespace tessival
{
namespace
{
using F = AnalysisFrame::Field;

// Only the listed fields are written. If a field is listed twice, the later pair wins.
AnalysisFrame frameWith (std::initializer_list<std::pair<F, float>> levels)
{
    AnalysisFrame frame;
    for (const auto& [field, value] : levels)
        frame.values[(std::size_t) field] = value;
    return frame;
}

// The array is zero-filled before the copy, so any slot that copyNewestFirst leaves untouched
// reads 0 rather than garbage.
std::array<float, LevelHistory::length> newestFirst (const LevelHistory& history, LevelHistory::Series series)
{
    std::array<float, LevelHistory::length> values {};
    history.copyNewestFirst (series, values);
    return values;
}
} // namespace

// Frame i carries the linear level 10^(-0.25 i / 20), which is -0.25 i dB, and the history reads
// it back in dB. Of length + 10 frames, the first ten fall off. So slot 0 holds frame length + 10,
// and the last slot holds frame 11, at -2.75 dB.
TEST (LevelHistory, KeepsTheNewestLevelFirstAndForgetsBeyondItsLength)
{
    LevelHistory history (0);
    for (int i = 1; i <= LevelHistory::length + 10; ++i)
        history.push (frameWith ({ { F::stereoLevel0, std::pow (10.0f, -0.25f * (float) i / 20.0f) } }), false);

    EXPECT_EQ (history.count(), LevelHistory::length);
    const auto values = newestFirst (history, LevelHistory::stereo0);
    EXPECT_NEAR (values[0], -0.25f * (float) (LevelHistory::length + 10), 1e-3f);
    EXPECT_NEAR (values[1], -0.25f * (float) (LevelHistory::length + 9), 1e-3f);
    EXPECT_NEAR (values.back(), -0.25f * 11.0f, 1e-3f);
}

// One frame feeds every view. Each case names the series it reads.
TEST (LevelHistory, EachViewFillsOnlyItsOwnSeriesAndNonFiniteLevelsSitOnTheFloor)
{
    // NaN and infinity sit on fields that some views read, so those series must land on the -120
    // dB floor. The finite levels convert as 0.5 → -6.0206 dB and 0.1 → -20 dB.
    const auto frame = frameWith ({ { F::stereoLevel0, 1.0f },
                                    { F::stereoLevel1, std::numeric_limits<float>::quiet_NaN() },
                                    { F::positiveLevel0, 0.5f },
                                    { F::midLevel, 0.1f },
                                    { F::sideLevel, std::numeric_limits<float>::infinity() } });
    struct Case
    {
        int curve;
        bool asymmetric;
        LevelHistory::Series series;
        float expectedDb;
    };
    // Curve 0 fills stereo0 in symmetric mode and positive0 in asymmetric mode; its other series
    // stay on the floor. Curve 1 fills mid. Curve 2 fills side, here from an infinite level.
    const Case cases[] = {
        { 0, false, LevelHistory::stereo0, 0.0f },     { 0, false, LevelHistory::stereo1, -120.0f },
        { 0, false, LevelHistory::mid, -120.0f },      { 0, true, LevelHistory::positive0, -6.0206f },
        { 0, true, LevelHistory::stereo0, -120.0f },   { 1, false, LevelHistory::mid, -20.0f },
        { 1, false, LevelHistory::stereo0, -120.0f },  { 2, false, LevelHistory::side, -120.0f },
    };
    for (const auto& c : cases)
    {
        LevelHistory history (c.curve);
        history.push (frame, c.asymmetric);
        EXPECT_NEAR (newestFirst (history, c.series)[0], c.expectedDb, 1e-3f)
            << "curve " << c.curve << " series " << c.series;
    }
}

// Five symmetric pushes are followed by one asymmetric push. The count drops to that single frame,
// and every stereo0 slot reads the floor instead of the earlier 0 dB.
TEST (LevelHistory, ChangingTheModeClearsWhatTheOtherModeWrote)
{
    LevelHistory history (0);
    for (int i = 0; i < 5; ++i)
        history.push (frameWith ({ { F::stereoLevel0, 1.0f } }), false);
    history.push (frameWith ({ { F::positiveLevel0, 1.0f } }), true);

    EXPECT_EQ (history.count(), 1);
    EXPECT_TRUE (history.isAsymmetric());
    for (auto value : newestFirst (history, LevelHistory::stereo0))
        EXPECT_EQ (value, -120.0f);
}

// Curve 0 in stereo gives 2 layers at alpha 0.4, and in mono 1 layer at 0.7. Asymmetric mode
// doubles the layer count at lower alphas. With no channels there are no layers. Curves 1 and 2
// give one layer at 0.5. Dimming swaps to one shared colour and scales alpha by 0.22.
TEST (LevelHistory, LayersFollowTheInputTheModeAndBypass)
{
    struct Case
    {
        int curve;
        bool asymmetric;
        int channels;
        bool dimmed;
        int layers;
        std::uint32_t argb;
        float alpha;
    };
    const Case cases[] = {
        { 0, false, 2, false, 2, 0xffc21935, 0.4f },  { 0, false, 1, false, 1, 0xffc21935, 0.7f },
        { 0, true, 2, false, 4, 0xffc21935, 0.22f },  { 0, true, 1, false, 2, 0xffc21935, 0.44f },
        { 0, false, 0, false, 0, 0, 0.0f },           { 1, false, 2, false, 1, 0xff2e64a8, 0.5f },
        { 2, true, 2, false, 1, 0xff9e2ea8, 0.5f },   { 0, false, 2, true, 2, 0xff76767a, 0.4f * 0.22f },
        { 1, false, 2, true, 1, 0xff76767a, 0.5f * 0.22f },
    };
    for (const auto& c : cases)
    {
        const auto layers = historyLayersFor (c.curve, c.asymmetric, c.channels, c.dimmed);
        ASSERT_EQ (layers.count, c.layers) << "curve " << c.curve << " channels " << c.channels;
        for (const auto& layer : layers.items())
        {
            EXPECT_EQ (layer.argb, c.argb);
            EXPECT_NEAR (layer.alpha, c.alpha, 1e-6f);
        }
    }
    // For mono asymmetric curve 0, the second of the two layers draws the negative series.
    EXPECT_EQ (historyLayersFor (0, true, 1, false).items()[1].series, LevelHistory::negative0);
}
} // namespace tessival
