/*
 * A small state machine of flags (hovering, revealed, fadingIn, fadingOut) and an opacity. hover
 * arms a dwell once the pointer enters the selector; tick turns a finished dwell into a timed
 * fade-in and advances any fade-out; startFadeOut begins hiding or hides at once. revealFully and
 * keepRevealed force the dots into view after presses. A disabled curve pins opacity at 1,
 * single-channel input resets everything, and dotsFor turns the state into what the control draws.
 */
#include "ui/curve/CurveSelectorDots.h"

namespace tessival
{
bool CurveSelectorDots::hidden()
{
    hovering = revealed = fadingIn = false;
    opacity = 0.0f;
    hoveredDot = -1;
    // Returns true so callers can put it after a condition: the reset runs only when something was
    // showing.
    return true;
}

bool CurveSelectorDots::hover (const Pointer& pointer, bool allOn, bool multiChannelInput, double nowMs)
{
    if (! multiChannelInput)
        return (opacity > 0.0f || hoveredDot != -1) && hidden();

    bool changed = false;
    // The hovered dot is tracked even before the dots are revealed.
    if (pointer.dotUnder != hoveredDot)
    {
        hoveredDot = pointer.dotUnder;
        changed = true;
    }

    if (! allOn)
    {
        // A disabled curve cancels any dwell or fade-in and shows the dots at full opacity at
        // once.
        hovering = fadingIn = false;
        revealed = true;
        if (opacity != 1.0f)
        {
            opacity = 1.0f;
            changed = true;
        }
        return changed;
    }

    if (! pointer.insideSelector)
    {
        if (! fadingOut)
            startFadeOut (allOn, nowMs);
        // Reports a change on every move outside the selector.
        return true;
    }

    if (fadingOut)
    {
        fadingOut = false;
        // Re-entering during a fade-out cancels it and restores at least the opacity the fade
        // started from.
        revealed = true;
        opacity = std::max (opacity, opacityAtFadeOut);
        changed = true;
    }
    // Moving more than 2.5 px during the dwell restarts the 300 ms wait from the new spot, so the
    // dots appear only once the pointer rests.
    if (hovering && pointer.position.getDistanceFrom (hoverAnchor) > restartTravel)
    {
        hoverStartMs = nowMs;
        hoverAnchor = pointer.position;
    }
    else if (! hovering && ! revealed)
    {
        hovering = true;
        hoverStartMs = nowMs;
        hoverAnchor = pointer.position;
    }
    return changed;
}

bool CurveSelectorDots::startFadeOut (bool allOn, double nowMs)
{
    if (! allOn)
        return false;

    hovering = revealed = fadingIn = false;
    // Above 0.001 a timed fade starts and false is returned, since tick reports its steps;
    // otherwise the dots hide at once.
    if (opacity > opacityStep)
    {
        fadingOut = true;
        opacityAtFadeOut = opacity;
        fadeOutStartMs = nowMs;
        return false;
    }
    opacity = 0.0f;
    fadingOut = false;
    hoveredDot = -1;
    return true;
}

bool CurveSelectorDots::tick (bool allOn, bool multiChannelInput, double nowMs)
{
    if (! multiChannelInput)
        return (opacity != 0.0f || revealed || hovering) && hidden();

    if (! allOn)
    {
        if (opacity == 1.0f && revealed)
            return false;
        opacity = 1.0f;
        hovering = false;
        revealed = true;
        return true;
    }

    bool changed = false;
    // After 300 ms of dwell the fade-in starts from zero.
    if (hovering && ! revealed && nowMs - hoverStartMs >= hoverDelayMs)
    {
        revealed = fadingIn = true;
        fadeInStartMs = nowMs;
        opacity = 0.0f;
        changed = true;
    }

    const auto moveTo = [this, &changed] (float target)
    {
        // Steps smaller than 0.001 are neither applied nor reported.
        if (std::abs (target - opacity) > opacityStep)
        {
            opacity = target;
            changed = true;
        }
    };

    if (fadingIn)
    {
        // Linear over 150 ms: 75 ms in, the target is 0.5.
        const auto target = juce::jlimit (0.0f, 1.0f, (float) ((nowMs - fadeInStartMs) / fadeInMs));
        moveTo (target);
        if (target >= 1.0f)
            fadingIn = false;
    }

    if (fadingOut)
    {
        const auto t = (nowMs - fadeOutStartMs) / fadeOutMs;
        // From the opacity at the fade's start down to zero over 180 ms: starting at 0.8, it is
        // 0.4 after 90 ms.
        moveTo ((1.0f - juce::jlimit (0.0f, 1.0f, (float) t)) * opacityAtFadeOut);
        if (t >= 1.0)
        {
            opacity = 0.0f;
            fadingOut = false;
            hoveredDot = -1;
            changed = true;
        }
    }
    return changed;
}

void CurveSelectorDots::revealFully()
{
    hovering = fadingIn = false;
    revealed = true;
    opacity = 1.0f;
}

void CurveSelectorDots::keepRevealed()
{
    hovering = fadingOut = false;
    revealed = true;
    // fadingIn is left set, so a fade-in in progress carries on from the current opacity.
    opacity = std::max (opacity, opacityStep);
}

GlSegmentedControl::Dots CurveSelectorDots::dotsFor (int curveEnableMask) const
{
    const auto allOn = (curveEnableMask & 7) == 7;
    GlSegmentedControl::Dots dots;
    // With a curve off, every dot shows at full opacity whatever the fade state.
    dots.visible = ! allOn || revealed || opacity > opacityStep;
    dots.opacity = allOn ? juce::jlimit (0.0f, 1.0f, opacity) : 1.0f;
    for (std::size_t i = 0; i < dots.on.size(); ++i)
    {
        // Dot i shows bit i: mask 0b101 lights dots 0 and 2.
        dots.on[i] = (curveEnableMask & (1 << i)) != 0;
        dots.hovered[i] = hoveredDot == (int) i;
    }
    return dots;
}
} // namespace tessival
