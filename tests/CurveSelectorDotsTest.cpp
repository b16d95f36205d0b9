/*
 * Tests drive the selector dots with explicit millisecond timestamps instead of a clock, so each
 * reveal and fade can be checked at exact times. A hover starts or restarts the rest delay, and
 * each later tick advances the reveal or fade; dotsFor then reports visibility, opacity and
 * per-dot on and hovered flags for a curve mask. The last test presses a real CurveSelector whose
 * dots toggle bits of a shared atomic mask and whose segments report a choice through onSelect.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/curve/CurveSelector.h"
#include "ui/curve/CurveSelectorDots.h"

namespace tessival
{
namespace
{
// One bit per curve, bits 0 to 2 all set; clearing bit 1 (value 2) gives 5, the mask with the mid
// curve off.
constexpr int allOn = 7;
// The last field is -1 when no dot is under the pointer, unlike the 2 in HoveredDotIsMarked.
const CurveSelectorDots::Pointer inside { { 100.0f, 10.0f }, true, -1 };
const CurveSelectorDots::Pointer outside { { 100.0f, 300.0f }, false, -1 };

// Drives the dots like the editor's 16 ms timer.
void runTimer (CurveSelectorDots& dots, double fromMs, double toMs, bool multiChannel = true)
{
    // Ticks land on multiples of 16 from fromMs, so a run from 0 to 290 ends at 288, still short
    // of the 300 ms reveal.
    for (auto t = fromMs; t <= toMs; t += 16.0)
        dots.tick (true, multiChannel, t);
}

TEST (CurveSelectorDots, RevealAfterRestingThenFadeInAndOut)
{
    CurveSelectorDots dots;
    EXPECT_FALSE (dots.dotsFor (allOn).visible);

    dots.hover (inside, true, true, 0.0);
    runTimer (dots, 0.0, 290.0);
    EXPECT_FALSE (dots.dotsFor (allOn).visible) << "still waiting";

    dots.tick (true, true, 300.0);
    EXPECT_TRUE (dots.isRevealed());
    // The fade-in takes 150 ms from the reveal at 300: (375 - 300) / 150 = 0.5.
    dots.tick (true, true, 375.0);
    EXPECT_NEAR (dots.dotsFor (allOn).opacity, 0.5f, 1.0e-3f);
    dots.tick (true, true, 450.0);
    EXPECT_EQ (dots.dotsFor (allOn).opacity, 1.0f);

    // Leaving fades out over 180 ms from where it was.
    EXPECT_TRUE (dots.hover (outside, true, true, 1000.0));
    // 90 ms into the 180 ms fade-out from full opacity leaves 0.5.
    dots.tick (true, true, 1090.0);
    EXPECT_NEAR (dots.dotsFor (allOn).opacity, 0.5f, 1.0e-3f);
    dots.tick (true, true, 1180.0);
    EXPECT_FALSE (dots.dotsFor (allOn).visible);
}

TEST (CurveSelectorDots, PointerTravelRestartsTheDelay)
{
    CurveSelectorDots dots;
    dots.hover (inside, true, true, 0.0);
    // 2 px is a trembling hand; 3 px is a moving pointer.
    dots.hover ({ { 102.0f, 10.0f }, true, -1 }, true, true, 200.0);
    dots.tick (true, true, 310.0);
    EXPECT_TRUE (dots.isRevealed());

    CurveSelectorDots moved;
    moved.hover (inside, true, true, 0.0);
    // A 3 px move restarts the delay at 200, so the reveal waits until 500 = 200 + 300.
    moved.hover ({ { 103.0f, 10.0f }, true, -1 }, true, true, 200.0);
    moved.tick (true, true, 310.0);
    EXPECT_FALSE (moved.isRevealed());
    moved.tick (true, true, 500.0);
    EXPECT_TRUE (moved.isRevealed());
}

TEST (CurveSelectorDots, ComingBackDuringTheFadeOutShowsThemAgain)
{
    CurveSelectorDots dots;
    dots.hover (inside, true, true, 0.0);
    runTimer (dots, 0.0, 500.0);
    dots.hover (outside, true, true, 1000.0);
    dots.tick (true, true, 1150.0);
    const auto faded = dots.dotsFor (allOn).opacity;
    // 150 of 180 ms leaves about a sixth of the opacity.
    ASSERT_LT (faded, 0.5f);

    EXPECT_TRUE (dots.hover (inside, true, true, 1160.0));
    EXPECT_EQ (dots.dotsFor (allOn).opacity, 1.0f) << "back to the opacity the fade started from";
    runTimer (dots, 1176.0, 1600.0);
    EXPECT_EQ (dots.dotsFor (allOn).opacity, 1.0f);
}

TEST (CurveSelectorDots, DisabledCurveKeepsThemUpAndMonoKeepsThemAway)
{
    CurveSelectorDots dots;
    const auto midOff = allOn & ~2;
    // A false first argument, as with a curve switched off, shows the dots at once at full
    // opacity, skipping the rest delay.
    EXPECT_TRUE (dots.tick (false, true, 0.0));
    auto shown = dots.dotsFor (midOff);
    EXPECT_TRUE (shown.visible);
    EXPECT_EQ (shown.opacity, 1.0f);
    EXPECT_TRUE (shown.on[0]);
    EXPECT_FALSE (shown.on[1]);
    EXPECT_TRUE (shown.on[2]);

    // Leaving changes nothing while a curve is off.
    EXPECT_FALSE (dots.startFadeOut (false, 10.0));
    EXPECT_TRUE (dots.dotsFor (midOff).visible);

    // With a mono input they go and stay away.
    EXPECT_TRUE (dots.tick (true, false, 20.0));
    EXPECT_FALSE (dots.dotsFor (allOn).visible);
    EXPECT_FALSE (dots.hover (inside, true, false, 30.0));
    runTimer (dots, 30.0, 800.0, false);
    EXPECT_FALSE (dots.dotsFor (allOn).visible);
}

TEST (CurveSelectorDots, HoveredDotIsMarked)
{
    CurveSelectorDots dots;
    // Skips the delay, so opacity is already 1 at the first hover.
    dots.revealFully();
    EXPECT_TRUE (dots.hover ({ { 100.0f, 10.0f }, true, 2 }, true, true, 0.0));
    const auto state = dots.dotsFor (allOn);
    EXPECT_FALSE (state.hovered[0]);
    EXPECT_TRUE (state.hovered[2]);
    EXPECT_EQ (state.opacity, 1.0f);
}
} // namespace
} // namespace tessival

namespace tessival
{
namespace
{
// The selector as the editor presses it: a dot switches its curve on and off, a press on a
// segment chooses that curve, and with one input channel there is no selector to press.
TEST (CurveSelector, ADotSwitchesItsCurveAndASegmentChoosesItsCurveOnlyWithMoreThanOneChannel)
{
    // 5 has bits 0 and 2 set, the mid curve off; pressing its dot twice goes 5, 7, 5.
    std::atomic<int> mask { 5 }; // the mid curve off: the dots show
    CurveSelector selector (mask);
    std::vector<int> chosen;
    selector.onSelect = [&chosen] (int index) { chosen.push_back (index); };
    const juce::Rectangle<int> area { 300, 600, 216, 24 };
    selector.setMultiChannelInput (true);
    selector.setBounds (area);
    selector.tick (0.0);

    std::optional<juce::Point<float>> midDot;
    // Dots may sit above or below the segment strip, so the scan reaches 20 px beyond it and stops
    // at the first point whose dot index is 1.
    for (auto y = (float) area.getY() - 20.0f; y < (float) area.getBottom() + 20.0f && ! midDot; y += 1.0f)
        for (auto x = (float) area.getX(); x < (float) area.getRight() && ! midDot; x += 1.0f)
            if (selector.control().dotAt ({ x, y }) == 1)
                midDot = juce::Point<float> { x, y };
    ASSERT_TRUE (midDot.has_value());
    // 20 px from the right edge at mid height lies in the third segment, index 2.
    const auto sideSegment = juce::Point<float> ((float) area.getRight() - 20.0f, (float) area.getCentreY());

    for (const auto multi : { true, false })
    {
        selector.setMultiChannelInput (multi);
        chosen.clear();
        EXPECT_EQ (selector.contains (sideSegment), multi);
        selector.pressSelector (sideSegment);
        selector.release();
        EXPECT_EQ (chosen, multi ? std::vector<int> { 2 } : std::vector<int> {});

        EXPECT_EQ (selector.pressDot (*midDot), multi);
        EXPECT_EQ (mask.load(), multi ? 7 : 5);
        EXPECT_EQ (selector.pressDot (*midDot), multi);
        EXPECT_EQ (mask.load(), 5);
    }
}
} // namespace
} // namespace tessival
