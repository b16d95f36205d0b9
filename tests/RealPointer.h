#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival::test
{
/*  The pointer of the X server the tests run on, moved and pressed through XTest as a hand
    would: the events reach components through the window system, JUCE's event loop and its
    hit testing, not straight into a handler. The component must be on the desktop. */
class RealPointer
{
public:
    RealPointer();
    ~RealPointer();

    bool isAvailable() const;

    void moveTo (const juce::Component& component, juce::Point<float> local);
    void press() { button (true); }
    void release() { button (false); }

    void click (const juce::Component& component, juce::Point<float> local);
    void doubleClick (const juce::Component& component, juce::Point<float> local);
    void drag (const juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps = 8);

private:
    void button (bool down);
    // Lets the server and JUCE's event loop deliver what was sent.
    void settle();

    void* display = nullptr; // Xlib's Display, kept out of this header: its macros clash with JUCE

    JUCE_DECLARE_NON_COPYABLE (RealPointer)
};
} // namespace tessival::test
