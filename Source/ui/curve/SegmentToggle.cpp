/*
 * Places the pill that switches a segment between straight and spline, and decides when it shows.
 * Free functions take a segment's visible part to pixels, find the segment nearest the pointer by
 * sampling each one as a polyline, and put the pill beside it. SegmentToggle runs a timed state
 * machine over them: a dwell engages slot a, a move to another segment hands the old pill to slot
 * b for a cross-fade, and leaving starts a fade-out after a linger. Each public entry saves the
 * state, changes it, lets advance turn the fades into opacities and visibility, and reports
 * whether the published state differs.
 */
#include "ui/curve/SegmentToggle.h"

#include <algorithm>

namespace tessival
{
namespace
{
juce::Rectangle<float> pillAround (juce::Point<float> centre, float width, float height)
{
    const auto margin = TogglePill::edgeMargin;
    // Clamped against the right and bottom first, so that in a tiny component the left and top
    // edges win.
    const auto x =
        std::max (margin, std::min (centre.x - TogglePill::width * 0.5f, width - margin - TogglePill::width));
    const auto y =
        std::max (margin, std::min (centre.y - TogglePill::height * 0.5f, height - margin - TogglePill::height));
    return { x, y, TogglePill::width, TogglePill::height };
}

juce::Point<float> pixelOnCurve (const CurveWorkingCopy& copy, const CurveViewMapping& mapping, float xDb)
{
    return mapping.toPixel (xDb, copy.valueAt (xDb));
}

bool endNodeNear (const CurveWorkingCopy& copy, const CurveViewMapping& mapping, int segment,
                  juce::Point<float> pointer)
{
    const auto& nodes = copy.nodes();
    // Only the segment's own two end nodes are checked, and only while they lie inside the view
    // window.
    return std::any_of (nodes.begin() + segment, nodes.begin() + segment + 2,
                        [&] (const CurveNode& node)
                        {
                            return mapping.window.contains (node.x) && mapping.window.outputContains (node.y) &&
                                   mapping.toPixel (node.x, node.y).getDistanceFrom (pointer) <=
                                       SegmentToggle::nodeExclusion;
                        });
}
} // namespace

TogglePill placeTogglePill (juce::Point<float> anchor, juce::Point<float> direction, float width, float height)
{
    const auto length = direction.getDistanceFromOrigin();
    // A near-zero direction falls back to horizontal rather than being divided by its length.
    const auto along = length < 0.0001f ? juce::Point<float> (1.0f, 0.0f) : direction / length;
    // Segments run left to right, so this normal points up the screen.
    const auto normal = juce::Point<float> (along.y, -along.x) * TogglePill::offset;

    auto pill = pillAround (anchor + normal, width, height);
    // If the pill above is pressed against the top margin, the mirrored position below the curve
    // is used instead.
    if (pill.getY() <= TogglePill::edgeMargin + 1.0f)
        pill = pillAround (anchor - normal, width, height);

    const auto inset = TogglePill::optionInset;
    // Each option fills half the pill less the inset. That is 30 px by 20 px, with the curve
    // option starting right where the line option ends.
    const auto optionWidth = TogglePill::width * 0.5f - inset;
    const juce::Rectangle<float> lineOption { pill.getX() + inset, pill.getY() + inset, optionWidth,
                                              TogglePill::height - 2.0f * inset };
    return { pill, lineOption, lineOption.translated (optionWidth, 0.0f) };
}

juce::Range<float> visibleSegmentPart (const CurveWorkingCopy& copy, const ViewWindow& window, int segment)
{
    const auto& nodes = copy.nodes();
    return { std::max (window.minDb, nodes[(std::size_t) segment].x),
             std::min (window.maxDb, nodes[(std::size_t) segment + 1].x) };
}

TogglePill togglePillFor (const CurveWorkingCopy& copy, const CurveViewMapping& mapping, int segment)
{
    const auto part = visibleSegmentPart (copy, mapping.window, segment);
    const auto start = pixelOnCurve (copy, mapping, part.getStart());
    const auto end = pixelOnCurve (copy, mapping, part.getEnd());
    // Anchored on the curve at the middle of the visible part, turned along the chord between its
    // end pixels.
    return placeTogglePill (pixelOnCurve (copy, mapping, part.getStart() + part.getLength() * 0.5f), end - start,
                            mapping.width, mapping.height);
}

NearestSegment findNearestSegment (const CurveWorkingCopy& copy, const CurveViewMapping& mapping,
                                   juce::Point<float> pointer)
{
    NearestSegment nearest;
    if (mapping.isEmpty())
        return nearest;

    for (int segment = 0; segment < copy.numSegments(); ++segment)
    {
        const auto part = visibleSegmentPart (copy, mapping.window, segment);
        // This also skips segments outside the window, whose part has no length.
        if (part.getLength() < minimumVisiblePartDb)
            continue;

        auto previous = pixelOnCurve (copy, mapping, part.getStart());
        // Points at i/24 of the part for i = 0..24 form 24 chords. Only a strictly smaller
        // distance replaces the best, so on a tie the earlier segment stays.
        for (int i = 1; i < samplesPerSegment; ++i)
        {
            const auto sample = pixelOnCurve (
                copy, mapping, part.getStart() + part.getLength() * (float) i / (float) (samplesPerSegment - 1));
            juce::Point<float> closest;
            const auto distance = juce::Line<float> (previous, sample).getDistanceFromPoint (pointer, closest);
            if (distance < nearest.distance)
                nearest = { segment, distance };
            previous = sample;
        }
    }
    return nearest;
}

float SegmentToggle::Fade::at (double nowMs) const noexcept
{
    // A zero-length fade returns `to` at once. From 0 to 1 over 150 ms, 75 ms in gives 0.5.
    const auto t = lengthMs > 0.0 ? std::clamp ((nowMs - startMs) / lengthMs, 0.0, 1.0) : 1.0;
    return from + (to - from) * (float) t;
}

bool SegmentToggle::update (juce::Point<float> pointer, bool pointerInside, bool blocked, const CurveWorkingCopy& copy,
                            const CurveViewMapping& mapping, double nowMs)
{
    const auto before = toggle;
    // Blocking wins first, then leaving, then hovering the pill. The pill is grown by hoverGrowth
    // so the pointer can reach it. Only otherwise does the pointer search for a segment.
    if (blocked)
    {
        reset();
    }
    else if (! pointerInside)
    {
        leave (nowMs);
    }
    else if (toggle.a.visible && toggle.a.pill.expanded (hoverGrowth).contains (pointer))
    {
        keepShown (nowMs);
        toggle.hoveredOption = optionAt (pointer);
    }
    else
    {
        toggle.hoveredOption = SegmentToggleState::noOption;
        track (pointer, copy, mapping, nowMs);
    }
    advance (nowMs);
    return toggle != before;
}

bool SegmentToggle::pointerLeft (double nowMs)
{
    const auto before = toggle;
    leave (nowMs);
    advance (nowMs);
    return toggle != before;
}

bool SegmentToggle::hide()
{
    const auto before = toggle;
    // No advance is needed here: reset leaves both slots empty and invisible.
    reset();
    return toggle != before;
}

bool SegmentToggle::engage (const CurveWorkingCopy& copy, const CurveViewMapping& mapping, double nowMs)
{
    if (toggle.a.segment < 0)
        return false;

    const auto before = toggle;
    keepShown (nowMs);
    // Placing again refreshes currentLinear, so the pill shows the kind just chosen.
    place (toggle.a, toggle.a.segment, copy, mapping);
    advance (nowMs);
    return toggle != before;
}

int SegmentToggle::optionAt (juce::Point<float> pointer) const noexcept
{
    if (! toggle.a.visible)
        return SegmentToggleState::noOption;
    if (toggle.a.lineOption.contains (pointer))
        return SegmentToggleState::lineOption;
    if (toggle.a.curveOption.contains (pointer))
        return SegmentToggleState::curveOption;
    return SegmentToggleState::noOption;
}

void SegmentToggle::reset() noexcept
{
    toggle = {};
    fadeA = fadeB = {};
    engaged = dwelling = false;
}

void SegmentToggle::leave (double nowMs)
{
    // An engaged toggle fades out and a running fade is left to finish. Anything else, a dwell in
    // progress included, is dropped at once.
    if (engaged)
        startFadeOut (nowMs);
    else if (! fadingOut())
        reset();
}

void SegmentToggle::track (juce::Point<float> pointer, const CurveWorkingCopy& copy, const CurveViewMapping& mapping,
                           double nowMs)
{
    const auto nearest = findNearestSegment (copy, mapping, pointer);
    const auto within = [&] (float distance)
    {
        return nearest.segment >= 0 && nearest.distance <= distance &&
               ! endNodeNear (copy, mapping, nearest.segment, pointer);
    };

    // Once shown, the toggle holds out to 96 px, though it only appears within 44 px.
    if (engaged)
    {
        if (! within (keepDistance))
        {
            // The fade is dated from lastSeenMs + lingerMs, not from now. Last seen at 1000 and
            // checked at 1500, the fade began at 1420 and is 80 ms in.
            if (nowMs - lastSeenMs >= lingerMs)
                startFadeOut (lastSeenMs + lingerMs);
            return;
        }

        lastSeenMs = nowMs;
        if (nearest.segment != toggle.a.segment)
        {
            // Slot b fades from the old pill's current opacity to zero while slot a fades in, both
            // over crossFadeMs.
            toggle.b = toggle.a;
            fadeB = { nowMs, crossFadeMs, fadeA.at (nowMs), 0.0f };
            fadeA = { nowMs, crossFadeMs, 0.0f, 1.0f };
        }
        place (toggle.a, nearest.segment, copy, mapping);
        return;
    }

    if (! within (qualifyDistance))
    {
        if (! fadingOut())
            reset();
        return;
    }

    // A toggle fading out from elsewhere gives way to a fresh wait.
    toggle = {};
    // The dwell restarts on another segment or when the pointer strays more than dwellTolerance
    // from where it began, so only a resting pointer engages.
    if (! dwelling || nearest.segment != dwellSegment || pointer.getDistanceFrom (dwellAnchor) > dwellTolerance)
    {
        dwelling = true;
        dwellSegment = nearest.segment;
        dwellStartMs = nowMs;
        dwellAnchor = pointer;
    }

    if (nowMs - dwellStartMs >= dwellMs)
    {
        dwelling = false;
        engaged = true;
        lastSeenMs = nowMs;
        place (toggle.a, nearest.segment, copy, mapping);
        // Dated from the dwell's end, so a late timer tick does not delay the fade-in.
        fadeA = { dwellStartMs + dwellMs, fadeInMs, 0.0f, 1.0f };
    }
}

void SegmentToggle::keepShown (double nowMs)
{
    if (fadingOut())
    {
        // Rises again from where the fade-out left it, at the fade-in's pace.
        const auto opacity = fadeA.at (nowMs);
        // The length scales with the opacity still to gain. From 0.4 it takes 90 ms, the same rate
        // as a full 150 ms fade-in.
        fadeA = { nowMs, fadeInMs * (1.0 - opacity), opacity, 1.0f };
    }
    engaged = true;
    lastSeenMs = nowMs;
}

void SegmentToggle::startFadeOut (double startMs)
{
    // Starts from slot a's opacity at that moment, so an interrupted fade-in does not jump.
    fadeA = { startMs, fadeOutMs, fadeA.at (startMs), 0.0f };
    engaged = false;
    toggle.hoveredOption = SegmentToggleState::noOption;
}

void SegmentToggle::advance (double nowMs)
{
    auto& b = toggle.b;
    if (b.segment >= 0)
    {
        b.opacity = fadeB.at (nowMs);
        if (fadeB.isOverAt (nowMs) || b.opacity <= visibleOpacity)
            b = {};
    }

    auto& a = toggle.a;
    if (a.segment >= 0)
    {
        a.opacity = fadeA.at (nowMs);
        // Only a fading slot a is cleared. An engaged one stays at the 1.0 its finished fade-in
        // returns.
        if (fadingOut() && (fadeA.isOverAt (nowMs) || a.opacity <= visibleOpacity))
            reset();
    }

    a.visible = a.segment >= 0 && a.opacity > visibleOpacity;
    b.visible = b.segment >= 0 && b.opacity > visibleOpacity;
}

void SegmentToggle::place (SegmentToggleSlot& slot, int segment, const CurveWorkingCopy& copy,
                           const CurveViewMapping& mapping)
{
    const auto pill = togglePillFor (copy, mapping, segment);
    slot.segment = segment;
    slot.currentLinear = copy.isLinear (segment);
    slot.pill = pill.pill;
    slot.lineOption = pill.lineOption;
    slot.curveOption = pill.curveOption;
}
} // namespace tessival
