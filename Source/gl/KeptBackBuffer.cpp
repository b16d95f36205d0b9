/*
 * Asks GLX for the swap method of the framebuffer configuration behind the current context, and
 * reports true only when that method is the copying one. Every failed step on the way, and every
 * other platform, yields false.
 */
#include "gl/KeptBackBuffer.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
#endif

namespace tessival
{
bool backBufferKeptAfterSwap()
{
#if JUCE_LINUX || JUCE_BSD
    constexpr int swapMethodOml = 0x8060, swapCopyOml = 0x8062;
    auto* display = glXGetCurrentDisplay();
    const auto context = glXGetCurrentContext();
    if (display == nullptr || context == nullptr)
        return false;

    // The framework's own calls on this connection hold the same lock.
    XLockDisplay (display);
    int configId = 0, swapMethod = 0, count = 0;
    bool kept = false;
    // The context's configuration ID is looked up again through glXChooseFBConfig, because the
    // swap method is an attribute of the configuration, not of the context.
    if (glXQueryContext (display, context, GLX_FBCONFIG_ID, &configId) == Success)
    {
        const int attributes[] { GLX_FBCONFIG_ID, configId, None };
        if (auto* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count))
        {
            kept = count > 0 && glXGetFBConfigAttrib (display, configs[0], swapMethodOml, &swapMethod) == Success
                   && swapMethod == swapCopyOml;
            // The configuration list comes from Xlib and is freed with XFree once it has been
            // read.
            XFree (configs);
        }
    }
    XUnlockDisplay (display);
    return kept;
#else
    return false;
#endif
}
} // namespace tessival
