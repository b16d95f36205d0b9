/*
 * Ties the segmented Stereo/Mid/Side control, the dot state in CurveSelectorDots and the shared
 * curve enable mask together. Pointer and tick calls feed the dots object; when it reports a
 * change, showDots pushes the dots for the current mask into the control and onChanged asks the
 * owner to repaint. The control's onChange is forwarded as onSelect. Most entry points do nothing
 * unless multiChannelInput is set.
 */
#include "ui/curve/CurveSelector.h"

#include "ui/controls/EditorStyle.h"

namespace tessival
{
namespace
{
// The time base for the dots' dwell and fade durations, in milliseconds.
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

CurveSelector::CurveSelector (std::atomic<int>& curveEnableMask) : enableMask (curveEnableMask)
{
    selector.setItems ({ "Stereo", "Mid", "Side" });
    applyEditorSegmentStyle (selector);
    selector.setCornerRadius (10.0f);
    selector.select (0, false);
    showDots();
    // NullCheckedInvocation skips the call when onSelect is empty.
    selector.onChange = [this] (int index) { juce::NullCheckedInvocation::invoke (onSelect, index); };
}

void CurveSelector::showDots() { selector.setDots (dots.dotsFor (enableMask.load())); }

void CurveSelector::setBounds (juce::Rectangle<int> newArea)
{
    const auto moved = newArea != area;
    area = newArea;
    selector.setBounds (area.toFloat());
    // A new area reruns the hover logic at the last known pointer, so the dots follow a layout
    // change without a mouse move.
    if (moved)
        pointerMoved (lastPointer);
}

bool CurveSelector::contains (juce::Point<float> position) const
{
    // With single-channel input no point is claimed, so every press goes to the curve view.
    return multiChannelInput && (selector.dotAt (position) >= 0 || area.toFloat().contains (position));
}

void CurveSelector::pointerMoved (juce::Point<float> position)
{
    lastPointer = position;
    const CurveSelectorDots::Pointer pointer { position, selector.contains (position), selector.dotAt (position) };
    if (dots.hover (pointer, allCurvesEnabled(), multiChannelInput, nowMs()))
    {
        showDots();
        juce::NullCheckedInvocation::invoke (onChanged);
    }
}

void CurveSelector::pointerLeft (juce::Point<float> position)
{
    // A leave reported while the pointer is still on the selector counts as staying.
    if (multiChannelInput && selector.contains (position))
        return keepDotsVisible (position);

    dots.clearHoveredDot();
    // With a curve off, the dots are republished as they are; otherwise they are republished only
    // when startFadeOut hides them at once, because a timed fade is stepped by tick.
    if (! allCurvesEnabled() || dots.startFadeOut (true, nowMs()))
        showDots();
}

bool CurveSelector::pressDot (juce::Point<float> position)
{
    const auto dot = multiChannelInput ? selector.dotAt (position) : -1;
    if (dot < 0)
        return false;

    const auto bit = 1 << dot;
    auto expected = enableMask.load();
    const auto enable = (expected & bit) == 0;
    // Whether to set or clear the bit is decided from the first read; the loop then retries
    // against fresh values so that changes to other bits are not lost.
    while (! enableMask.compare_exchange_weak (expected, enable ? (expected | bit) : (expected & ~bit)))
    {
    }
    dots.revealFully();
    showDots();
    juce::NullCheckedInvocation::invoke (onChanged);
    return true;
}

void CurveSelector::pressSelector (juce::Point<float> position)
{
    if (! multiChannelInput || ! area.toFloat().contains (position) || selector.getNumItems() == 0)
        return;
    dragging = true;
    // indexAt takes only x, so the drag keeps choosing by horizontal position even off the control
    // vertically.
    selector.select (selector.indexAt (position.x), true);
}

void CurveSelector::drag (juce::Point<float> position)
{
    if (dragging && selector.getNumItems() > 0)
        selector.select (selector.indexAt (position.x), true);
}

void CurveSelector::keepDotsVisible (juce::Point<float> pointer)
{
    if (! multiChannelInput)
        return;

    lastPointer = pointer;
    const auto shown = selector.getDots().visible && selector.getDots().opacity > CurveSelectorDots::opacityStep;
    // Falls back to ordinary hover handling when the pointer is off the selector, or when all
    // curves are on and the dots are hidden both in state and in what the control last showed.
    if (! selector.contains (pointer) ||
        (allCurvesEnabled() && ! dots.isRevealed() && dots.currentOpacity() <= CurveSelectorDots::opacityStep &&
         ! shown))
    {
        pointerMoved (pointer);
        return;
    }
    dots.keepRevealed();
    showDots();
    juce::NullCheckedInvocation::invoke (onChanged);
}

void CurveSelector::tick (double now)
{
    // The repaint request is made only when the dots changed visibly.
    if (dots.tick (allCurvesEnabled(), multiChannelInput, now))
    {
        showDots();
        juce::NullCheckedInvocation::invoke (onChanged);
    }
}
} // namespace tessival
