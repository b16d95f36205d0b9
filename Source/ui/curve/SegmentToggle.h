#pragma once

#include <limits>

#include "gl/CurveOverlayState.h"
#include "ui/curve/CurveViewMapping.h"
#include "ui/curve/CurveWorkingCopy.h"

namespace tessival
{
// Where the segment-kind pill and its two options sit, in the curve view's logical pixels.
struct TogglePill
{
    static constexpr float width = 64.0f, height = 24.0f;
    static constexpr float offset = 36.0f;    // from the curve, so the pill never hides it
    static constexpr float edgeMargin = 8.0f; // to the component's edges
    static constexpr float optionInset = 2.0f;

    juce::Rectangle<float> pill, lineOption, curveOption;
};

/*  The pill for a segment whose anchor point and pixel direction are given, in a component of
    the given size: above the segment, unless the top edge would squash it against the curve. */
TogglePill placeTogglePill (juce::Point<float> anchor, juce::Point<float> direction, float width, float height);

// The part of a segment inside the view window, in input dB (empty when it lies outside).
// Parts shorter than minimumVisiblePartDb offer no toggle.
juce::Range<float> visibleSegmentPart (const CurveWorkingCopy&, const ViewWindow&, int segment);
constexpr float minimumVisiblePartDb = 0.00001f;

// The pill of a segment with a visible part, anchored at the curve in the middle of that part.
TogglePill togglePillFor (const CurveWorkingCopy&, const CurveViewMapping&, int segment);

struct NearestSegment
{
    int segment = -1;
    float distance = std::numeric_limits<float>::max(); // logical px
};

// The segment whose visible part passes closest to the pointer, measured along a polyline of
// samplesPerSegment points, so splines need no closed-form distance. None in an empty view.
NearestSegment findNearestSegment (const CurveWorkingCopy&, const CurveViewMapping&, juce::Point<float> pointer);
constexpr int samplesPerSegment = 25;

/*  The floating pill that switches a segment between straight and spline. It appears only when
    the pointer has rested near a segment for a moment, so that passing over the curve stays
    quiet; it then follows the pointer from segment to segment with a cross-fade and lingers a
    little after the pointer left, so the pointer can travel onto it. Message thread; times in
    ms. The operations that change what is published return true when they did. */
class SegmentToggle
{
public:
    static constexpr double dwellMs = 300.0, fadeInMs = 150.0, crossFadeMs = 180.0;
    static constexpr double lingerMs = 420.0, fadeOutMs = 220.0;
    static constexpr float qualifyDistance = 44.0f, keepDistance = 96.0f;
    static constexpr float nodeExclusion = 20.0f; // a node there is about to be grabbed instead
    static constexpr float dwellTolerance = 2.5f, hoverGrowth = 10.0f;
    static constexpr float visibleOpacity = 0.001f;

    // blocked: a view gesture runs or a node is selected or dragged; the toggle goes at once.
    bool update (juce::Point<float> pointer, bool pointerInside, bool blocked, const CurveWorkingCopy&,
                 const CurveViewMapping&, double nowMs);
    // The pointer left the component: the toggle fades out.
    bool pointerLeft (double nowMs);
    bool hide();
    // A click on the shown toggle switched its segment's kind: it stays, showing the new kind.
    bool engage (const CurveWorkingCopy&, const CurveViewMapping&, double nowMs);

    // SegmentToggleState::lineOption, curveOption or noOption; only the visible toggle counts.
    int optionAt (juce::Point<float>) const noexcept;
    const SegmentToggleState& state() const noexcept { return toggle; }
    // While true the owner keeps calling update from its animation timer.
    bool isBusy() const noexcept { return dwelling || toggle.a.segment >= 0; }

private:
    // One slot's opacity, linear in time.
    struct Fade
    {
        double startMs = 0.0, lengthMs = 0.0;
        float from = 1.0f, to = 1.0f;

        float at (double nowMs) const noexcept;
        bool isOverAt (double nowMs) const noexcept { return nowMs - startMs >= lengthMs; }
    };

    void reset() noexcept;
    void leave (double nowMs);
    void track (juce::Point<float> pointer, const CurveWorkingCopy&, const CurveViewMapping&, double nowMs);
    void keepShown (double nowMs);
    void startFadeOut (double startMs);
    void advance (double nowMs);
    bool fadingOut() const noexcept { return ! engaged && toggle.a.segment >= 0; }
    static void place (SegmentToggleSlot&, int segment, const CurveWorkingCopy&, const CurveViewMapping&);

    // Slot a is present (segment >= 0) from the end of the dwell until the fade-out ends;
    // engaged while it is not fading out.
    SegmentToggleState toggle;
    Fade fadeA, fadeB;
    bool engaged = false, dwelling = false;
    int dwellSegment = -1;
    double dwellStartMs = 0.0, lastSeenMs = 0.0;
    juce::Point<float> dwellAnchor;
};
} // namespace tessival
