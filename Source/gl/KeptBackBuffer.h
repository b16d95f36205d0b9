#pragma once

namespace tessival
{
/*  Whether the current context's back buffer still holds the last frame after a swap, so that
    a frame may redraw only what changed. True only where the window system promises it (X11
    with a configuration whose swap copies); elsewhere every frame is drawn whole. Call on the
    render thread with the context current. */
bool backBufferKeptAfterSwap();
} // namespace tessival
