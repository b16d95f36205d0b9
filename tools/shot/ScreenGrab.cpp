/*
 * Copies a rectangle of the default X display's root window into an RGB image, opening a display
 * connection just for this read and closing it before returning; an empty image means the display
 * or its pixels could not be read.
 */
#include "ScreenGrab.h"

// After the framework's headers: Xlib's macros (None, Status, ...) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessival::shot
{
juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    XSync (display, False);
    auto* pixels = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;
    if (pixels != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // The shifts take red from bits 16–23, green from 8–15 and blue from 0–7, so a
                // pixel 0x336699 gives red 0x33, green 0x66 and blue 0x99.
                const auto p = XGetPixel (pixels, x, y);
                out.setPixelColour (x, y,
                                    juce::Colour ((juce::uint8) ((p & pixels->red_mask) >> 16),
                                                  (juce::uint8) ((p & pixels->green_mask) >> 8),
                                                  (juce::uint8) (p & pixels->blue_mask)));
            }
        // Freed before the display closes; the image already holds its own copy of the pixels.
        XDestroyImage (pixels);
    }
    XCloseDisplay (display);
    return image;
}
} // namespace tessival::shot
