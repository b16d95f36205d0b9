#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  Tooltips that show only once the pointer has rested, and go as soon as it moves on: over the
    curve view a tip must never stand where the user reaches next. The owner reports every
    pointer move inside it. Message thread. */
class RestingTooltips final : public juce::TooltipWindow
{
public:
    // The framework's own delay follows the rest: together about 0.9 s of stillness.
    explicit RestingTooltips (juce::Component* parent) : juce::TooltipWindow (parent, 300)
    {
        // Kept inside the window, a tip can come up under a still pointer: a press there belongs
        // to what lies beneath, never to the tip.
        setInterceptsMouseClicks (false, false);
    }

    void pointerMoved (juce::Point<int> screenPosition)
    {
        // A hand's tremor is not a move.
        if (screenPosition.getDistanceFrom (restingAt) <= 3)
            return;
        restingAt = screenPosition;
        lastMoveMs = juce::Time::getMillisecondCounterHiRes();
        if (isVisible())
            hideTip();
    }

    juce::String getTipFor (juce::Component& component) override
    {
        if (juce::Time::getMillisecondCounterHiRes() - lastMoveMs < restMs)
            return {}; // moving: no tip, and the framework's delay starts once the pointer rests
        return juce::TooltipWindow::getTipFor (component);
    }

private:
    // Longer than the framework's half second in which a hidden tip comes straight back.
    static constexpr double restMs = 600.0;
    juce::Point<int> restingAt;
    double lastMoveMs = 0.0;
};
} // namespace tessival
