#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  One curve's square in the curve view. The curve, its history and the overlay are drawn by the
    editor's GL pass; this component holds the view's place, its hit area and whether it is the
    curve being shown. Message thread. */
class CurveEditor final : public juce::Component
{
public:
    explicit CurveEditor (int curveIndexToEdit) : curveIndex (curveIndexToEdit) {}

    int index() const noexcept { return curveIndex; }
    bool isActive() const noexcept { return active; }
    double activationTime() const noexcept { return activatedAtMs; }

    // The shown curve is the active one; activation time starts its fade-in.
    void setActive (bool isActiveNow, double nowMs)
    {
        active = isActiveNow;
        activatedAtMs = nowMs;
    }

private:
    const int curveIndex;
    bool active = false;
    double activatedAtMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
} // namespace tessival
