#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  Gives a component the keyboard focus as it appears in a window of its own. The window system
    may hand the keys to a new window a little later than it is asked: this asks again every 50 ms
    until the window and the component have them, for half a second at most, so that it never
    takes them from other applications, and never from something modal opened in front of it.
    Message thread. */
class FocusRetry final : private juce::Timer
{
public:
    explicit FocusRetry (juce::Component& target) : component (target) {}
    ~FocusRetry() override { stopTimer(); }

    void start()
    {
        ticksLeft = 10;
        startTimer (50);
    }

private:
    void timerCallback() override
    {
        auto* peer = component.getPeer();
        const auto focused = component.hasKeyboardFocus (true) && peer != nullptr && peer->isFocused();
        // Once something modal opens in front of it (a question), the keys are that one's.
        if (focused || component.isCurrentlyBlockedByAnotherModalComponent() || --ticksLeft <= 0)
            return stopTimer();
        if (peer != nullptr)
            peer->grabFocus();
        component.grabKeyboardFocus();
    }

    juce::Component& component;
    int ticksLeft = 0;
};
} // namespace tessival
