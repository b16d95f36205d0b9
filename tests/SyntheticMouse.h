#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival::test
{
// A left-button mouse delivered straight to one component's handlers: no window or display needed.
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target) : SyntheticMouse (target, target) {}
    // Events on target, heard by a listener of it (as a parent that listens to its children hears them).
    SyntheticMouse (juce::Component& target, juce::MouseListener& listener) : component (target), receiver (listener) {}

    void enter() { receiver.mouseEnter (eventAt (position, 0)); }
    void exit() { receiver.mouseExit (eventAt (position, 0)); }

    void press (float x, float y)
    {
        position = pressPosition = { x, y };
        dragged = false;
        receiver.mouseDown (eventAt (position, juce::ModifierKeys::leftButtonModifier));
    }

    void dragTo (float x, float y)
    {
        position = { x, y };
        dragged = true;
        receiver.mouseDrag (eventAt (position, juce::ModifierKeys::leftButtonModifier));
    }

    void release() { receiver.mouseUp (eventAt (position, juce::ModifierKeys::leftButtonModifier)); }

    void click (float x, float y)
    {
        press (x, y);
        release();
    }

private:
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
    bool dragged = false;
};
} // namespace tessival::test
