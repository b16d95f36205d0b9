#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival::test
{
// A left-button mouse delivered straight to one component's handlers: no window or display needed.
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target) : component (target) {}

    void enter() { component.mouseEnter (eventAt (position, 0)); }
    void exit() { component.mouseExit (eventAt (position, 0)); }

    void press (float x, float y)
    {
        position = pressPosition = { x, y };
        dragged = false;
        component.mouseDown (eventAt (position, juce::ModifierKeys::leftButtonModifier));
    }

    void dragTo (float x, float y)
    {
        position = { x, y };
        dragged = true;
        component.mouseDrag (eventAt (position, juce::ModifierKeys::leftButtonModifier));
    }

    void release() { component.mouseUp (eventAt (position, juce::ModifierKeys::leftButtonModifier)); }

    void click (float x, float y)
    {
        press (x, y);
        release();
    }

private:
    juce::MouseEvent eventAt (juce::Point<float> at, int buttons) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (buttons),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, pressPosition, now, 1, dragged };
    }

    juce::Component& component;
    juce::Point<float> position, pressPosition;
    bool dragged = false;
};
} // namespace tessival::test
