#pragma once

#include <sys/types.h>

namespace tessival::shot
{
/*  Makes sure the process has an X display before the framework opens one: the caller's when
    it answers, otherwise a private Xvfb (with Mesa's software OpenGL) and a window manager, which
    live as long as this object. The window manager matters: without one the desktop lacks the
    window properties the framework sets on every window. */
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    bool isReady() const noexcept { return ready; }

private:
    bool start();
    void startWindowManager();

    pid_t server = -1, windowManager = -1;
    bool ready = false;
};
} // namespace tessival::shot
