#include "ui/shell/WindowSystemEvents.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <juce_events/native/juce_EventLoopInternal_linux.h>
#endif

namespace tessival
{
void dispatchQueuedWindowSystemEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD;
#if JUCE_LINUX
    // Each callback looks for what is pending and returns at once when nothing is.
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
#endif
}
} // namespace tessival
