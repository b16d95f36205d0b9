#include "RealPointer.h"

#include "MessagePump.h"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tessival::test
{
namespace
{
Display* x11 (void* display) { return static_cast<Display*> (display); }
} // namespace

RealPointer::RealPointer() : display (XOpenDisplay (nullptr)) {}

RealPointer::~RealPointer()
{
    if (display != nullptr)
        XCloseDisplay (x11 (display));
}

bool RealPointer::isAvailable() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension (x11 (display), &event, &error, &major, &minor);
}

void RealPointer::moveTo (const juce::Component& component, juce::Point<float> local)
{
    // The window manager may still be placing the window: the move is repeated until JUCE's
    // event loop has seen the pointer arrive over the component at that point.
    const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto screen = component.localPointToGlobal (local).roundToInt();
        // A repeated move to the same point is no move at all: a tooltip that went away under
        // the pointer leaves it over nothing until the hand stirs, so it stirs.
        if (attempt > 0)
        {
            XTestFakeMotionEvent (x11 (display), -1, screen.x + 1, screen.y + 1, CurrentTime);
            settle();
        }
        XTestFakeMotionEvent (x11 (display), -1, screen.x, screen.y, CurrentTime);
        settle();
        const auto* under = mouse.getComponentUnderMouse();
        if (mouse.getScreenPosition().roundToInt() == screen
            && (under == &component || component.isParentOf (under) || mouse.isDragging()))
            return;
    }
}

void RealPointer::click (const juce::Component& component, juce::Point<float> local, int buttonNumber)
{
    moveTo (component, local);
    press (buttonNumber);
    release (buttonNumber);
}

void RealPointer::doubleClick (const juce::Component& component, juce::Point<float> local)
{
    // The server stamps the four events as they arrive: sent back to back, they are one
    // double-click however busy the machine is.
    moveTo (component, local);
    const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto before = mouse.getLastMouseDownTime();
    for (const auto down : { True, False, True, False })
        XTestFakeButtonEvent (x11 (display), 1, down, CurrentTime);
    for (int i = 0; i < 1000; ++i)
    {
        settle();
        if (mouse.getLastMouseDownTime() != before && mouse.getNumberOfMultipleClicks() >= 2
            && ! juce::ModifierKeys::currentModifiers.isLeftButtonDown())
            break;
    }
}

void RealPointer::drag (const juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps)
{
    moveTo (component, from);
    press();
    for (int i = 1; i <= steps; ++i)
        moveTo (component, from + (to - from) * ((float) i / (float) steps));
    release();
}

void RealPointer::sweep (const juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps)
{
    for (int i = 1; i <= steps; ++i)
    {
        const auto screen = component.localPointToGlobal (from + (to - from) * ((float) i / (float) steps)).roundToInt();
        XTestFakeMotionEvent (x11 (display), -1, screen.x, screen.y, CurrentTime);
        XFlush (x11 (display));
    }
    moveTo (component, to);
}

void RealPointer::typeKey (const char* keysymName, bool control, bool shift)
{
    if (control)
        key ("Control_L", true);
    if (shift)
        key ("Shift_L", true);
    key (keysymName, true);
    key (keysymName, false);
    if (shift)
        key ("Shift_L", false);
    if (control)
        key ("Control_L", false);
    // Key events bring no answer of their own, and a busy server delivers late.
    tapShiftAndWait();
}

void RealPointer::turnWheel (const juce::Component& component, juce::Point<float> local, int notches, bool shift)
{
    moveTo (component, local);
    if (shift)
    {
        key ("Shift_L", true);
        waitForShift (true);
    }
    // Buttons 4 and 5 are the wheel's notches up and down.
    for (int i = 0; i < std::abs (notches); ++i)
        for (const auto down : { True, False })
            XTestFakeButtonEvent (x11 (display), notches > 0 ? 4 : 5, down, CurrentTime);
    if (shift)
    {
        key ("Shift_L", false);
        waitForShift (false);
    }
    else
    {
        tapShiftAndWait();
    }
}

void RealPointer::key (const char* keysymName, bool down)
{
    XTestFakeKeyEvent (x11 (display), XKeysymToKeycode (x11 (display), XStringToKeysym (keysymName)), down ? True : False,
                       CurrentTime);
}

void RealPointer::waitForShift (bool down)
{
    for (int i = 0; i < 500; ++i)
    {
        settle();
        if (juce::ModifierKeys::currentModifiers.isShiftDown() == down)
            return;
    }
}

void RealPointer::tapShiftAndWait()
{
    // Sent after the events before it, it reaches the event loop only once they have been handled.
    key ("Shift_R", true);
    waitForShift (true);
    key ("Shift_R", false);
    waitForShift (false);
}

void RealPointer::button (int number, bool down)
{
    XTestFakeButtonEvent (x11 (display), (unsigned int) number, down ? True : False, CurrentTime);
    // Delivery can take a while on a busy machine: wait until the event loop has seen it.
    const auto isDown = [number]
    {
        const auto& mods = juce::ModifierKeys::currentModifiers;
        return number == 3 ? mods.isRightButtonDown() : (number == 2 ? mods.isMiddleButtonDown() : mods.isLeftButtonDown());
    };
    for (int i = 0; i < 500; ++i)
    {
        settle();
        if (isDown() == down)
            break;
    }
}

void RealPointer::settle()
{
    XSync (x11 (display), False);
    for (int i = 0; i < 4; ++i)
    {
        juce::Thread::sleep (2);
        pumpMessages();
    }
}
} // namespace tessival::test
