#pragma once

#include "gl/CurveOverlayState.h"
#include "ui/curve/CurveViewMapping.h"
#include "ui/curve/CurveWorkingCopy.h"

namespace tessival
{
/*  What a pointer means on a curve view, in logical pixels: which node it is on, how far the
    curve is, where a view drag moves the window, what the readout shows. Pure, so every rule is
    tested without a window. */
namespace curvegeometry
{
constexpr float nodeHitRadius = 20.0f;
constexpr float curveHitDistance = 20.0f;
constexpr float dragThreshold = 6.0f;
constexpr float edgeMargin = 10.0f;
constexpr float snapEngageDistance = 60.0f;
constexpr float snapReleaseDistance = 66.0f;
constexpr float zoomRatePerPixel = 0.0055f;
// Per unit of the wheel's delta: a notch narrows the window by about a fifth.
constexpr float wheelZoomRate = 1.2f;
// Per unit of the wheel's delta, as a share of the window's span.
constexpr float wheelPanRate = 0.5f;

// The first node in list order within the hit radius (nodes outside the view count), or -1.
int nodeAt (const CurveWorkingCopy&, const CurveViewMapping&, juce::Point<float> pointer);

// Vertical pixels between the pointer and the curve at the pointer's x (x not clamped to the view).
float distanceToCurve (const CurveWorkingCopy&, const CurveViewMapping&, juce::Point<float> pointer);

// A press far from both the curve and every node pans and zooms instead of editing.
bool isEmptySpace (const CurveWorkingCopy&, const CurveViewMapping&, juce::Point<float> pointer);

// New nodes are not added right at the view's left or right edge.
bool canAddNodeAt (const CurveViewMapping&, float pointerX) noexcept;

// Shift-drag snaps an inner node onto the diagonal, with hysteresis so it does not flicker at the edge.
bool staysSnapped (bool wasSnapped, float pixelsFromDiagonal) noexcept;
float pixelsFromDiagonal (const CurveViewMapping&, CurveNode node) noexcept;

struct ViewGestureStart
{
    juce::Point<float> press;
    ViewWindow window;
    float anchorDb = 0.0f;       // the level under the press
    float anchorFraction = 0.0f; // where it sits across the width
};

ViewGestureStart beginViewGesture (const CurveViewMapping&, juce::Point<float> press);
// Dragging down narrows the window (to 12 dB), up widens it (to 84 dB); sideways pans, the
// anchor level staying under the pointer's fraction of the width. The output axis keeps its shift.
ViewWindow dragViewWindow (const ViewGestureStart&, juce::Point<float> pointer, float width);

struct WheelTurn
{
    float deltaX = 0.0f, deltaY = 0.0f; // as the framework reports them: up and right positive
    bool pan = false;                   // Shift held
};

// The wheel zooms around the pointer, up narrowing, so the point under it stays there; a
// sideways turn, or any turn with Shift, pans along the unity line, up and right to louder.
ViewWindow wheelViewWindow (const CurveViewMapping&, juce::Point<float> pointer, const WheelTurn&);

bool hasMovedBeyondThreshold (juce::Point<float> press, juce::Point<float> pointer, bool perAxis) noexcept;

struct ReadoutInput
{
    juce::Point<float> pointer;
    int selectedNode = -1;
    bool dragging = false;
    bool nodeCreated = false;
    bool latched = false;
    bool viewGesture = false;
};

// The readout after a pointer move or release; `previous` is what stays while latched during a view drag.
ReadoutState readoutFor (const CurveWorkingCopy&, const CurveViewMapping&, const ReadoutInput&,
                         const ReadoutState& previous);
// A right-click latches the curve point at the pointer's x.
ReadoutState latchedReadoutAt (const CurveWorkingCopy&, const CurveViewMapping&, juce::Point<float> pointer);
} // namespace curvegeometry
} // namespace tessival
