// The gain-change meter's layout, scale and values, without a window or GL.
#include <gtest/gtest.h>

#include "gl/MeterGeometry.h"
#include "processor/AnalysisFrame.h"
#include "ui/meter/GainChangeMeter.h"

namespace tessival
{
namespace
{
// stereo must be set before layOut, which lays out bars according to it.
MeterInfo laidOut (int width, int height, bool stereo)
{
    MeterInfo info;
    info.stereo = stereo;
    meterGeometry::layOut (info, width, height);
    return info;
}

// This reads only the first barCount bars. Entries past that are not part of the layout.
std::vector<int> barXs (const MeterInfo& info)
{
    std::vector<int> xs;
    for (int i = 0; i < info.barCount; ++i)
        xs.push_back (info.bars[(std::size_t) i].getX());
    return xs;
}
} // namespace

// The label column hugs the right edge. Bars are centred in the width left of it: at width 150 in
// mono, (100 - 42) / 2 = 29.
TEST (MeterGeometry, LaysOutOneCentredBarInMonoAndTwoPairsInStereo)
{
    struct Case
    {
        int width;
        bool stereo;
        int column, barWidth;
        std::vector<int> xs;
    };
    // At width 90 there are 42 px left, and (42 - 18) / 2 = 12. At width 400 there are 310 px
    // left, and (310 - 64) / 2 = 123.
    const Case cases[] {
        { 150, false, 50, 42, { 29 } },
        { 150, true, 50, 17, { 9, 29, 53, 73 } },
        { 90, false, 48, 18, { 12 } },            // the narrowest bar and label column
        { 400, false, 90, 64, { 123 } },          // the widest of both
        { 400, true, 90, 24, { 86, 120, 166, 200 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.stereo ? " stereo" : " mono"));
        const auto info = laidOut (c.width, 300, c.stereo);
        EXPECT_EQ (info.labelColumn, juce::Rectangle<int> (c.width - c.column, 0, c.column, 300));
        EXPECT_EQ (barXs (info), c.xs);
        for (int i = 0; i < info.barCount; ++i)
        {
            EXPECT_EQ (info.bars[(std::size_t) i].getWidth(), c.barWidth);
            EXPECT_EQ (info.bars[(std::size_t) i].getHeight(), 300);
        }
    }
}

// The tick count is the range divided by the step, rounded down: 30 / 12 = 2.5 gives 2. A
// fractional step prints one decimal. Positive ticks get a plus sign; zero gets none.
TEST (MeterGeometry, TickStepsAndTextsFollowTheRange)
{
    struct Case
    {
        float range, step;
        int count;
        std::vector<juce::String> positiveTexts; // 0 dB and up
    };
    const Case cases[] {
        { 3.0f, 0.5f, 6, { "0 dB", "+0.5 dB", "+1.0 dB", "+1.5 dB", "+2.0 dB", "+2.5 dB", "+3.0 dB" } },
        { 6.0f, 1.0f, 6, { "0 dB", "+1 dB", "+2 dB", "+3 dB", "+4 dB", "+5 dB", "+6 dB" } },
        { 12.0f, 3.0f, 4, { "0 dB", "+3 dB", "+6 dB", "+9 dB", "+12 dB" } },
        { 24.0f, 6.0f, 4, { "0 dB", "+6 dB", "+12 dB", "+18 dB", "+24 dB" } },
        { 30.0f, 12.0f, 2, { "0 dB", "+12 dB", "+24 dB" } },
        { 0.2f, 0.5f, 1, { "0 dB", "+0.5 dB" } }, // below the smallest range counts as 0.5
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        EXPECT_EQ (meterGeometry::tickStep (c.range), c.step);
        ASSERT_EQ (meterGeometry::tickCount (c.range), c.count);
        for (int k = 0; k <= c.count; ++k)
            EXPECT_EQ (meterGeometry::tickText ((float) k * c.step, c.step), c.positiveTexts[(std::size_t) k]);
    }
    EXPECT_EQ (meterGeometry::tickText (-1.5f, 0.5f), "-1.5 dB");
    EXPECT_EQ (meterGeometry::tickText (-12.0f, 6.0f), "-12 dB");
}

// The arguments are the range, the drag start y and the current y. Each 100 px scales the range by
// e^0.75, narrowing it when dragging up. The result is clamped to 0.5 .. 48 dB, even for huge
// drags.
TEST (MeterGeometry, DraggingUpNarrowsTheRangeWithinItsLimits)
{
    using meterGeometry::rangeAfterDrag;
    EXPECT_FLOAT_EQ (rangeAfterDrag (12.0f, 100.0f, 100.0f), 12.0f);
    EXPECT_NEAR (rangeAfterDrag (12.0f, 100.0f, 0.0f), 12.0f / std::exp (0.75f), 1e-4f);  // up 100 px
    EXPECT_NEAR (rangeAfterDrag (12.0f, 100.0f, 200.0f), 12.0f * std::exp (0.75f), 1e-4f); // down 100 px
    EXPECT_EQ (rangeAfterDrag (12.0f, 1000.0f, 0.0f), 0.5f);
    EXPECT_EQ (rangeAfterDrag (12.0f, 0.0f, 1000.0f), 48.0f);
    EXPECT_EQ (rangeAfterDrag (12.0f, 1.0e9f, 0.0f), 0.5f);
    EXPECT_EQ (rangeAfterDrag (12.0f, 0.0f, 1.0e9f), 48.0f);
}

// Every field gets its own negative value, -1 - field, so reading the wrong field shows up as a
// mismatch.
TEST (MeterGeometry, ReadsTheGainsOfTheInputsChannelsAndMode)
{
    using F = AnalysisFrame::Field;
    std::array<float, AnalysisFrame::numFields> latest {};
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        latest[(std::size_t) field] = -1.0f - (float) field; // every field its own value
    const auto at = [&latest] (F field) { return latest[(std::size_t) field]; };

    struct Case
    {
        const char* what;
        int channels;
        bool asymmetric;
        std::array<float, numMeterValues> expected;
    };
    // The slots run stereo0, stereo1, mid, side, positive0, positive1, negative0, negative1. Mono
    // leaves its second channel and mid/side at 0, and symmetric mode leaves positive/negative at
    // 0. Layouts with more than two channels read like stereo.
    const Case cases[] {
        { "mono", 1, false, { at (F::stereoGainDb0), 0, 0, 0, 0, 0, 0, 0 } },
        { "stereo", 2, false,
          { at (F::stereoGainDb0), at (F::stereoGainDb1), at (F::midGainDb), at (F::sideGainDb), 0, 0, 0, 0 } },
        { "mono asymmetric", 1, true,
          { at (F::stereoGainDb0), 0, 0, 0, at (F::positiveGainDb0), 0, at (F::negativeGainDb0), 0 } },
        { "5.1 asymmetric", 6, true,
          { at (F::stereoGainDb0), at (F::stereoGainDb1), at (F::midGainDb), at (F::sideGainDb), at (F::positiveGainDb0),
            at (F::positiveGainDb1), at (F::negativeGainDb0), at (F::negativeGainDb1) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GainChangeMeter::valuesFrom (latest.data(), c.channels, c.asymmetric), c.expected) << c.what;
}
} // namespace tessival
