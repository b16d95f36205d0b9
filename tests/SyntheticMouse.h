/*
 * Drives a component's mouse handlers directly in tests, building each juce::MouseEvent from state
 * kept between calls: current position, press position, held buttons, and whether a drag happened.
 * Calls should follow a real gesture: a press, then any drags, then a release, which reuses the
 * press's buttons and drag flag.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival::test
{
// A mouse delivered straight to one component's handlers: no window or display needed. Presses
// use the left button unless told otherwise.
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target) : SyntheticMouse (target, target) {}
    // Events on target, heard by a listener of it (as a parent that listens to its children hears them).
    SyntheticMouse (juce::Component& target, juce::MouseListener& listener) : component (target), receiver (listener) {}

    // Hover events carry no buttons and use the last position.
    void enter() { receiver.mouseEnter (eventAt (position, 0)); }
    void moveTo (float x, float y)
    {
        position = { x, y };
        receiver.mouseMove (eventAt (position, 0));
    }
    void exit() { receiver.mouseExit (eventAt (position, 0)); }

    void press (float x, float y, int buttonAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        position = pressPosition = { x, y };
        // A new press starts a fresh gesture, so the drag flag is cleared.
        dragged = false;
        held = buttonAndKeys;
        receiver.mouseDown (eventAt (position, held));
    }

    void dragTo (float x, float y, int keys = 0)
    {
        position = { x, y };
        dragged = true;
        // Extra keys are added to the buttons held since the press.
        receiver.mouseDrag (eventAt (position, held | keys));
    }

    // Sent at the last position with the buttons from the press.
    void release() { receiver.mouseUp (eventAt (position, held)); }

    void click (float x, float y)
    {
        press (x, y);
        release();
    }

private:
    // The target is both the event and the originating component, with a click count of 1.
    // pressPosition gives the mouse-down position that drags refer to.
    juce::MouseEvent eventAt (juce::Point<float> at, int buttons) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 juce::ModifierKeys (buttons),
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 now,
                 pressPosition,
                 now,
                 1,
                 dragged };
    }

    juce::Component& component;
    juce::MouseListener& receiver;
    juce::Point<float> position, pressPosition;
    int held = juce::ModifierKeys::leftButtonModifier;
    bool dragged = false;
};
} // namespace tessival::test
