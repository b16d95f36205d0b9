#include "ui/shell/WindowSystemEvents.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <string_view>
 #include <vector>

 #include <sys/socket.h>
 #include <sys/un.h>

 #include <juce_events/native/juce_EventLoopInternal_linux.h>
#endif

namespace tessival
{
#if JUCE_LINUX
namespace
{
// The X server listens at /tmp/.X11-unix/X<n>, in the file system or the abstract namespace. Only
// that connection is drained: the message queue's own callback would dispatch a message nested
// inside the caller's.
bool isDisplayConnection (int fd)
{
    sockaddr_un address {};
    auto length = (socklen_t) sizeof (address);
    if (getpeername (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0 || address.sun_family != AF_UNIX)
        return false;
    const auto* path = address.sun_path[0] == '\0' ? address.sun_path + 1 : address.sun_path;
    return std::string_view (path).find (".X11-unix/X") != std::string_view::npos;
}
} // namespace
#endif

void dispatchQueuedWindowSystemEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD;
#if JUCE_LINUX
    // Asked of the system once for each new set of connections, not at every tick.
    static std::vector<int> knownFds, displayFds;
    if (auto fds = juce::LinuxEventLoopInternal::getRegisteredFds(); fds != knownFds)
    {
        displayFds.clear();
        for (const auto fd : fds)
            if (isDisplayConnection (fd))
                displayFds.push_back (fd);
        knownFds = std::move (fds);
    }
    // The callback looks for what is pending and returns at once when nothing is.
    for (const auto fd : displayFds)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
#endif
}
} // namespace tessival
