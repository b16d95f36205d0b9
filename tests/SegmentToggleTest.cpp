/*
 * Tests SegmentToggle, the pill with line and curve options that appears over one segment of a
 * curve view, and the free functions that place it. Hover stands in for the owner. Its moveTo and
 * tick call update with the pointer, whether the pointer is inside, a flag that hides the pill at
 * once when set, the working copy, the mapping and a time in milliseconds, so each test sets the
 * timing by hand. pointerLeft, hide and engage are the owner's other calls. Slot a holds the
 * segment shown or appearing, and slot b holds one fading out during a cross-fade. The shared
 * points and rectangles are worked out from the 5 px per dB mapping below.
 */
#include <gtest/gtest.h>

#include "ui/curve/SegmentToggle.h"

namespace tessival
{
namespace
{
// 420 px over the 84 dB window: 5 px per dB, so node 1 (-60, -60) is at (120, 300), node 2
// (-24, -30) at (300, 150) and node 3 (0, -12) at (420, 60). Node 0 lies outside the view.
CurveViewMapping viewOf (ViewWindow window = {}) { return { 420.0f, 420.0f, window }; }

// Four nodes make three segments, with one kind each. The tests read kind 1 as a straight line
// (currentLinear) and kind 0 as a curve.
CurveWorkingCopy curveWithKinds (SegmentKinds kinds)
{
    CurveWorkingCopy copy;
    copy.assign ({ { -90.0f, -90.0f }, { -60.0f, -60.0f }, { -24.0f, -30.0f }, { 0.0f, -12.0f } }, std::move (kinds));
    return copy;
}

// onSegment1 and onSegment2 are on-screen midpoints. onSegment1 is ((120+300)/2, (300+150)/2),
// between nodes 1 and 2. onSegment2 is ((300+420)/2, (150+60)/2), between nodes 2 and 3.
const juce::Point<float> onSegment1 { 210.0f, 225.0f }, onSegment2 { 360.0f, 105.0f }, farAway { 400.0f, 400.0f };
// Segment 2 runs along (0.8, -0.6) on screen; this is its upper normal.
const juce::Point<float> aboveSegment2 { -0.6f, -0.8f };
// Segment 2's pill: its anchor (360, 105) moved 36 px along that normal, less half the pill.
const juce::Rectangle<float> segment2Pill { 306.4f, 64.2f, 64.0f, 24.0f };
// These are the centres of the two 30 x 20 options, which sit 2 px inside the pill. The line
// option's x is 306.4 + 2 + 15 = 323.4, the curve option is 30 px further at 353.4, and both have
// y = 64.2 + 2 + 10 = 76.2.
const juce::Point<float> onLineOption { 323.4f, 76.2f }, onCurveOption { 353.4f, 76.2f };

// A tolerance of 1e-3 px absorbs float rounding in the computed placements, such as 306.4 and
// 322.544.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f);
}

// The pointer over a curve view with all segments straight, and the owner's calls.
struct Hover
{
    // All three segments are straight, so a shown pill reports currentLinear as true.
    CurveWorkingCopy copy = curveWithKinds ({ 1, 1, 1 });
    CurveViewMapping mapping = viewOf();
    SegmentToggle toggle;
    juce::Point<float> pointer;

    // Stores the pointer so that later ticks reuse it, as a timer would. The tests expect true
    // where the shown state appears, switches or clears, and false when only a wait starts.
    bool moveTo (juce::Point<float> position, double nowMs)
    {
        pointer = position;
        return toggle.update (pointer, true, false, copy, mapping, nowMs);
    }

    // The owner's timer, the pointer where it was.
    bool tick (double nowMs, bool inside = true)
    {
        // inside is passed as false after pointerLeft, to match a pointer outside the view.
        return toggle.update (pointer, inside, false, copy, mapping, nowMs);
    }

    const SegmentToggleSlot& a() const { return toggle.state().a; }
    const SegmentToggleSlot& b() const { return toggle.state().b; }
};

// Rested on segment 2 from 0 ms: fully shown at 450 ms.
Hover shownOnSegment2()
{
    // A 300 ms wait plus a 150 ms fade-in leaves the pill fully shown at 450 ms.
    Hover hover;
    hover.moveTo (onSegment2, 0.0);
    hover.tick (450.0);
    return hover;
}

TEST (SegmentToggle, AppearsAfterRestingNearASegmentAndFadesIn)
{
    Hover hover;
    EXPECT_FALSE (hover.moveTo (onSegment2, 0.0));
    // isBusy tells the owner to keep its timer running. It is already true during the wait, before
    // anything is shown.
    EXPECT_TRUE (hover.toggle.isBusy()) << "the wait needs the timer";

    hover.tick (299.0);
    // At 299 ms the state still equals the default, because the wait is 300 ms.
    EXPECT_EQ (hover.toggle.state(), SegmentToggleState {});

    EXPECT_TRUE (hover.tick (300.0));
    EXPECT_EQ (hover.a().segment, 2);
    // At 300 ms, slot a takes segment 2 at zero opacity, which counts as not visible.
    EXPECT_FALSE (hover.a().visible) << "fading in from nothing";

    hover.tick (375.0);
    EXPECT_TRUE (hover.a().visible);
    // The fade-in lasts 150 ms, so 75 ms in the opacity is 0.5.
    EXPECT_NEAR (hover.a().opacity, 0.5f, 1.0e-4f);

    hover.tick (450.0);
    EXPECT_EQ (hover.a().opacity, 1.0f);
    EXPECT_TRUE (hover.a().currentLinear);
    // The pill is fully shown over a straight segment and placed at segment2Pill. No option is
    // hovered, because the pointer sits on the segment itself.
    expectRect (hover.a().pill, segment2Pill);
    EXPECT_FALSE (hover.b().visible);
    EXPECT_EQ (hover.toggle.state().hoveredOption, SegmentToggleState::noOption);
}

// A move of up to 2.5 px keeps the wait running from 0 ms. A move of 2.6 px, or onto another
// segment, restarts the wait at 200 ms, so it ends at 500 ms.
TEST (SegmentToggle, MovingOnRestartsTheWait)
{
    const struct
    {
        const char* what;
        juce::Point<float> secondPosition; // at 200 ms
        int segment;
        double appearsAtMs;
    } cases[] = {
        { "a hand trembling by 2.5 px", onSegment2 + juce::Point<float> (2.5f, 0.0f), 2, 300.0 },
        { "a pointer moving by 2.6 px", onSegment2 + juce::Point<float> (2.6f, 0.0f), 2, 500.0 },
        { "another segment", onSegment1, 1, 500.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Hover hover;
        hover.moveTo (onSegment2, 0.0);
        hover.moveTo (c.secondPosition, 200.0);
        // One millisecond early no segment is chosen yet. 15 ms after the wait ends, the fade-in
        // has begun.
        hover.tick (c.appearsAtMs - 1.0);
        EXPECT_EQ (hover.a().segment, -1);
        hover.tick (c.appearsAtMs + 15.0);
        EXPECT_TRUE (hover.a().visible);
        EXPECT_EQ (hover.a().segment, c.segment);
    }
}

// To start a wait, the pointer must be within about 44 px of the curve and more than 20 px from a
// node. Node 2 is at (300, 150), so (300, 131) is 19 px from it. Node 1 at (120, 300) is about
// 12.8 px from (130, 292). With the window starting at -59 dB, node 1 lies outside the view and no
// longer excludes the point near the corner.
TEST (SegmentToggle, QualifiesOnlyNearTheCurveAndAwayFromNodes)
{
    const struct
    {
        const char* what;
        ViewWindow window;
        juce::Point<float> pointer;
        bool waits;
    } cases[] = {
        { "43.5 px from the curve", {}, onSegment2 + aboveSegment2 * 43.5f, true },
        { "44.5 px from the curve", {}, onSegment2 + aboveSegment2 * 44.5f, false },
        { "19 px from node 2", {}, { 300.0f, 131.0f }, false },
        { "20 px from node 2", {}, { 300.0f, 130.0f }, false },
        { "21 px from node 2", {}, { 300.0f, 129.0f }, true },
        { "13 px from node 1", {}, { 130.0f, 292.0f }, false },
        { "13 px from node 1 just outside the view", { -59.0f, 0.0f }, { 2.0f, 418.0f }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Hover hover;
        hover.mapping = viewOf (c.window);
        hover.moveTo (c.pointer, 0.0);
        EXPECT_EQ (hover.toggle.isBusy(), c.waits);
        // 400 ms is past the 300 ms wait plus some fade-in, so a qualifying point is visible by
        // then.
        hover.tick (400.0);
        EXPECT_EQ (hover.a().visible, c.waits);
    }
}

// With a pill shown, moving to another segment switches at once, without a new wait. Slot b keeps
// the old pill at full opacity and slot a starts the new one at zero. They cross over 180 ms,
// reaching half each at 90 ms.
TEST (SegmentToggle, CrossFadesToAnotherSegment)
{
    auto hover = shownOnSegment2();

    EXPECT_TRUE (hover.moveTo (onSegment1, 1000.0));
    EXPECT_EQ (hover.b().segment, 2);
    EXPECT_TRUE (hover.b().visible);
    EXPECT_EQ (hover.b().opacity, 1.0f);
    expectRect (hover.b().pill, segment2Pill);
    EXPECT_EQ (hover.a().segment, 1);
    EXPECT_EQ (hover.a().opacity, 0.0f);

    hover.tick (1090.0);
    EXPECT_NEAR (hover.a().opacity, 0.5f, 1.0e-4f);
    EXPECT_NEAR (hover.b().opacity, 0.5f, 1.0e-4f);

    hover.tick (1180.0);
    EXPECT_EQ (hover.a().opacity, 1.0f);
    // When the cross-fade ends, slot b is cleared to its default.
    EXPECT_EQ (hover.b(), SegmentToggleSlot {});
}

// Up to 95 px from the curve along the normal, the pill stays. At 97 px it lingers for 420 ms
// after the last update that found the pointer near (1600 ms), then fades over 220 ms: it is full
// at 2019 ms, half at 2130 ms and gone at 2240 ms.
TEST (SegmentToggle, LingersThenFadesOutFromWhereItWas)
{
    auto hover = shownOnSegment2();

    // Within the keep distance it stays however long the pointer rests there.
    hover.moveTo (onSegment2 + aboveSegment2 * 95.0f, 1000.0);
    hover.tick (1600.0);
    EXPECT_EQ (hover.a().opacity, 1.0f);

    // Beyond it, it lingers 420 ms after it was last seen near the curve.
    hover.moveTo (onSegment2 + aboveSegment2 * 97.0f, 1610.0);
    hover.tick (2019.0);
    EXPECT_EQ (hover.a().opacity, 1.0f);
    EXPECT_TRUE (hover.toggle.isBusy());
    hover.tick (2130.0);
    EXPECT_NEAR (hover.a().opacity, 0.5f, 1.0e-4f);
    hover.tick (2239.0);
    EXPECT_TRUE (hover.a().visible);
    EXPECT_TRUE (hover.tick (2240.0));
    EXPECT_EQ (hover.toggle.state(), SegmentToggleState {});
    EXPECT_FALSE (hover.toggle.isBusy());

    // Leaving halfway through the fade-in fades out from half.
    Hover leaving;
    // Fade-out scales from the opacity already reached, with no linger after pointerLeft. At 375
    // ms the opacity is 0.5, so at 485 ms it is 0.5 × (1 − 110/220) = 0.25, and at 595 ms it is
    // gone.
    leaving.moveTo (onSegment2, 0.0);
    leaving.tick (375.0);
    leaving.toggle.pointerLeft (375.0);
    leaving.tick (485.0, false);
    EXPECT_NEAR (leaving.a().opacity, 0.25f, 1.0e-4f);
    leaving.tick (595.0, false);
    EXPECT_EQ (leaving.toggle.state(), SegmentToggleState {});
}

TEST (SegmentToggle, PointerCanTravelOntoThePill)
{
    auto hover = shownOnSegment2();
    auto nowMs = 450.0;
    for (int step = 1; step <= 8; ++step)
    {
        // The pointer takes eight 16 ms steps from the segment to the line option. It leaves the
        // curve's zone on the way, yet the pill keeps full opacity throughout.
        hover.moveTo (onSegment2 + (onLineOption - onSegment2) * ((float) step / 8.0f), nowMs += 16.0);
        EXPECT_EQ (hover.a().opacity, 1.0f);
    }
    EXPECT_EQ (hover.toggle.state().hoveredOption, SegmentToggleState::lineOption);

    hover.moveTo (onCurveOption, nowMs += 16.0);
    EXPECT_EQ (hover.toggle.state().hoveredOption, SegmentToggleState::curveOption);

    // The grown edge around the pill holds it too, with no option hovered.
    hover.moveTo ({ segment2Pill.getX() - 9.5f, 76.2f }, nowMs += 16.0);
    // A point 9.5 px left of the pill still holds it, so the grown edge reaches at least that far.
    EXPECT_EQ (hover.toggle.state().hoveredOption, SegmentToggleState::noOption);
    // Resting there for 2000 ms starts no linger and no fade.
    hover.tick (nowMs += 2000.0);
    EXPECT_TRUE (hover.a().visible);
    EXPECT_EQ (hover.a().opacity, 1.0f);

    // Coming back onto it while it fades out brings it back.
    hover.toggle.pointerLeft (nowMs);
    // 110 ms of fade-out from full opacity leaves 0.5.
    hover.tick (nowMs += 110.0, false);
    EXPECT_NEAR (hover.a().opacity, 0.5f, 1.0e-4f);
    hover.moveTo (onLineOption, nowMs);
    EXPECT_EQ (hover.toggle.state().hoveredOption, SegmentToggleState::lineOption);
    // Back on the pill, it fades in at the 150 ms rate from 0.5, so 75 ms brings it to full.
    hover.tick (nowMs += 75.0);
    EXPECT_EQ (hover.a().opacity, 1.0f);
    hover.tick (nowMs += 2000.0);
    EXPECT_EQ (hover.a().opacity, 1.0f);
}

// Passing true as update's third argument empties the state at once and stops the timer, and hide
// does the same. pointerLeft during the wait has nothing to fade, so it returns false and the wait
// ends.
TEST (SegmentToggle, BlockedOrLeftHidesAtOnce)
{
    auto hover = shownOnSegment2();
    EXPECT_TRUE (hover.toggle.update (onSegment2, true, true, hover.copy, hover.mapping, 500.0));
    EXPECT_EQ (hover.toggle.state(), SegmentToggleState {});
    EXPECT_FALSE (hover.toggle.isBusy());

    auto hidden = shownOnSegment2();
    EXPECT_TRUE (hidden.toggle.hide());
    EXPECT_FALSE (hidden.toggle.isBusy());

    Hover waiting;
    waiting.moveTo (onSegment2, 0.0);
    EXPECT_FALSE (waiting.toggle.pointerLeft (100.0));
    EXPECT_FALSE (waiting.toggle.isBusy()) << "nothing shown yet, nothing to fade";

    // A new wait that starts at 200 ms is dropped when the pointer moves to farAway, and no timer
    // is left running.
    waiting.moveTo (onSegment2, 200.0);
    waiting.moveTo (farAway, 250.0);
    EXPECT_FALSE (waiting.toggle.isBusy());
}

TEST (SegmentToggle, ShowsTheSegmentsKindAndTakesItsSwitch)
{
    // Segment 2 is tried with kind 0 and kind 1, and currentLinear must follow kind != 0.
    for (const std::uint8_t kind : { 0, 1 })
    {
        SCOPED_TRACE ((int) kind);
        Hover hover;
        hover.copy = curveWithKinds ({ 1, 1, kind });
        hover.moveTo (onSegment2, 0.0);
        hover.tick (450.0);
        ASSERT_TRUE (hover.a().visible);
        EXPECT_EQ (hover.a().currentLinear, kind != 0);

        const auto& shown = hover.a();
        EXPECT_EQ (hover.toggle.optionAt (shown.lineOption.getCentre()), SegmentToggleState::lineOption);
        EXPECT_EQ (hover.toggle.optionAt (shown.curveOption.getCentre()), SegmentToggleState::curveOption);
        // A point 1 px inside the pill's left edge lies in the 2 px border around the options, so
        // it hits neither option.
        EXPECT_EQ (hover.toggle.optionAt (shown.pill.getPosition() + juce::Point<float> (1.0f, 12.0f)),
                   SegmentToggleState::noOption)
            << "the pill's inset";

        // The owner switches the kind and tells the toggle, which stays up showing it.
        hover.copy = curveWithKinds ({ 1, 1, (std::uint8_t) (1 - kind) });
        // engage takes the switched copy and updates currentLinear without hiding the pill. The
        // tick at 1500 ms shows it has not begun to fade.
        EXPECT_TRUE (hover.toggle.engage (hover.copy, hover.mapping, 480.0));
        EXPECT_EQ (hover.a().currentLinear, kind == 0);
        hover.tick (1500.0);
        EXPECT_TRUE (hover.a().visible);
    }

    // A toggle that has shown nothing hits no option anywhere.
    EXPECT_EQ (SegmentToggle().optionAt (onLineOption), SegmentToggleState::noOption) << "nothing shown";
}

// The pill is 64 x 24, centred 36 px along the segment's upper normal, then kept 8 px inside the
// edges. A flat segment from (100, 100) moves up to (100, 64), and less half the pill (32, 12)
// that gives (68, 52). Direction (3, -4) normalises to (0.6, -0.8), whose normal is (-0.8, -0.6),
// giving (71.2, 78.4) and then (39.2, 66.4). At the right edge, an x of 363 is lowered to 400 - 64
// - 8 = 328.
TEST (SegmentToggleGeometry, PillSitsAboveTheSegmentInsideTheEdges)
{
    const struct
    {
        const char* what;
        juce::Point<float> anchor, direction;
        float width, height;
        juce::Point<float> pillAt;
    } cases[] = {
        { "flat segment", { 100.0f, 100.0f }, { 1.0f, 0.0f }, 400.0f, 300.0f, { 68.0f, 52.0f } },
        { "no direction counts as flat", { 100.0f, 100.0f }, { 0.0f, 0.0f }, 400.0f, 300.0f, { 68.0f, 52.0f } },
        { "rising segment, up and left", { 100.0f, 100.0f }, { 3.0f, -4.0f }, 400.0f, 300.0f, { 39.2f, 66.4f } },
        { "right edge", { 395.0f, 100.0f }, { 1.0f, 0.0f }, 400.0f, 300.0f, { 328.0f, 52.0f } },
        { "left edge", { 10.0f, 100.0f }, { 1.0f, 0.0f }, 400.0f, 300.0f, { 8.0f, 52.0f } },
        { "bottom edge", { 100.0f, 400.0f }, { 1.0f, 0.0f }, 400.0f, 300.0f, { 68.0f, 268.0f } },
        { "pushed against the top: below instead",
          { 100.0f, 40.0f },
          { 1.0f, 0.0f },
          400.0f,
          300.0f,
          { 68.0f, 64.0f } },
        { "1 px from the top: below", { 100.0f, 57.0f }, { 1.0f, 0.0f }, 400.0f, 300.0f, { 68.0f, 81.0f } },
        { "2 px from the top: above", { 100.0f, 58.0f }, { 1.0f, 0.0f }, 400.0f, 300.0f, { 68.0f, 10.0f } },
        { "too small: left and top win", { 35.0f, 15.0f }, { 1.0f, 0.0f }, 70.0f, 30.0f, { 8.0f, 8.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Placing above needs a pill top of at least 10. Anchor y 58 gives 58 - 48 = 10 and stays
        // above, while 57 gives 9 and flips below to 57 + 36 - 12 = 81. Where the limits cross, as
        // in a 70 x 30 area, the left and top 8 px margins win.
        const auto placed = placeTogglePill (c.anchor, c.direction, c.width, c.height);
        expectRect (placed.pill, { c.pillAt.x, c.pillAt.y, 64.0f, 24.0f });
        expectRect (placed.lineOption, { c.pillAt.x + 2.0f, c.pillAt.y + 2.0f, 30.0f, 20.0f });
        expectRect (placed.curveOption, { c.pillAt.x + 32.0f, c.pillAt.y + 2.0f, 30.0f, 20.0f });
    }
}

TEST (SegmentToggleGeometry, PillAnchorsOnTheVisiblePartOfItsSegment)
{
    const auto copy = curveWithKinds ({ 1, 1, 1 });
    // Visible parts are ranges in dB along x, clipped to the 84 dB window. Segment 0 spans -90 to
    // -60, so its visible part is -84 to -60. With the window starting at -59, it has none.
    EXPECT_EQ (visibleSegmentPart (copy, {}, 0), juce::Range<float> (-84.0f, -60.0f));
    EXPECT_EQ (visibleSegmentPart (copy, {}, 2), juce::Range<float> (-24.0f, 0.0f));
    EXPECT_EQ (visibleSegmentPart (copy, { -59.0f, 0.0f }, 0).getLength(), 0.0f);

    // For segment 0, direction (1, -1) gives the normal (-0.707, -0.707), so 36 px moves (60, 360)
    // to (34.54, 334.54). Less half the pill, that is (2.54, 322.54), whose x is then raised to
    // the 8 px margin.
    expectRect (togglePillFor (copy, viewOf(), 2).pill, segment2Pill);
    // Segment 0 shows from -84 to -60 dB: anchored at -72 dB, (60, 360), then kept off the left edge.
    expectRect (togglePillFor (copy, viewOf(), 0).pill, { 8.0f, 322.544f, 64.0f, 24.0f });
}

// Distance is measured to the segment's visible part, clamped at its ends. (360, 75) is 30 px
// above segment 2, which is 30 × 0.8 = 24 px from it. (300, 129) is 16.8 px from segment 2 but
// projects past segment 1's end, so it is 21 px from that one. (0, 400) is 20 / √2 ≈ 14.14 px from
// segment 0's line y = 420 - x.
TEST (SegmentToggleGeometry, NearestSegmentIsTheClosestVisibleOne)
{
    const auto copy = curveWithKinds ({ 1, 1, 1 });
    const struct
    {
        const char* what;
        ViewWindow window;
        juce::Point<float> pointer;
        int segment;
        float distance;
    } cases[] = {
        { "on segment 1", {}, onSegment1, 1, 0.0f },
        { "on segment 2", {}, onSegment2, 2, 0.0f },
        { "30 px above segment 2", {}, { 360.0f, 75.0f }, 2, 24.0f },
        { "beside node 2, nearer segment 2", {}, { 300.0f, 129.0f }, 2, 16.8f },
        { "below segment 0", {}, { 0.0f, 400.0f }, 0, 14.1421f },
        { "segment 0 out of view", { -60.0f, 0.0f }, { 0.0f, 420.0f }, 1, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto nearest = findNearestSegment (copy, viewOf (c.window), c.pointer);
        EXPECT_EQ (nearest.segment, c.segment);
        EXPECT_NEAR (nearest.distance, c.distance, 1.0e-3f);
    }

    // A mapping of zero width shows nothing, so no segment is nearest.
    EXPECT_EQ (findNearestSegment (copy, { 0.0f, 420.0f, {} }, onSegment2).segment, -1) << "empty view";
}
} // namespace
} // namespace tessival
