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
    void press (int number = 1) { button (number, true); }
    void release (int number = 1) { button (number, false); }

    void click (const juce::Component& component, juce::Point<float> local, int buttonNumber = 1);
    void doubleClick (const juce::Component& component, juce::Point<float> local);
    void drag (const juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps = 8);
    // With the button held: many motion events sent back to back, as a fast hand makes them.
    void sweep (const juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps);

    // A key on the server's keyboard (an X keysym name: "z", "Delete"), with Control and Shift.
    void typeKey (const char* keysymName, bool control = false, bool shift = false);
    // Notches of the wheel over the point, up when positive, with Shift held if asked.
    void turnWheel (const juce::Component& component, juce::Point<float> local, int notches, bool shift = false);

private:
    void button (int number, bool down);
    void key (const char* keysymName, bool down);
    void waitForShift (bool down);
    void tapShiftAndWait();
    // Lets the server and JUCE's event loop deliver what was sent.
    void settle();

    void* display = nullptr; // Xlib's Display, kept out of this header: its macros clash with JUCE

    JUCE_DECLARE_NON_COPYABLE (RealPointer)
};
} // namespace tessival::test
