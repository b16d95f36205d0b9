#pragma once

namespace tessival
{
/*  Hands the message thread the window system's events that were taken off the connection but
    not dispatched. On X11 any call that waits for a reply (the GL render thread's on the shared
    display connection, the framework's own queries on the message thread) moves the events that
    arrived before it into Xlib's queue, where the message loop, which waits for the connection
    to become readable, leaves them until the next event arrives: a click seen only when the
    pointer next moves. While frames are drawn continuously their traffic hides this; drawn on
    demand, the editor drains the queue at every tick. Message thread; only Linux has it. */
void dispatchQueuedWindowSystemEvents();
} // namespace tessival
