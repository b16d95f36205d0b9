/*
 * Provides an X display for the tools. If DISPLAY already accepts a connection, it is used as is.
 * Otherwise start() launches Xvfb with a 2560x1600 screen and GLX, points DISPLAY at it, forces
 * software GL, starts openbox and waits for it to announce itself. ready records whether a display
 * is available, and the destructor stops any recorded window manager, then the server.
 */
#include "PrivateDisplay.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessival::shot
{
namespace
{
bool displayAnswers()
{
    const char* name = std::getenv ("DISPLAY");
    // An unset or empty DISPLAY counts as no display, without trying to connect.
    if (name == nullptr || *name == 0)
        return false;
    if (auto* display = XOpenDisplay (name))
    {
        XCloseDisplay (display);
        return true;
    }
    return false;
}

bool windowManagerRuns (Display* display)
{
    // With only_if_exists set to True, the call returns 0 if no client ever created the atom,
    // which means no window manager has set it.
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads one item of the root window's property, accepting any type; only whether the property
    // exists is checked.
    const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, AnyPropertyType,
                                            &type, &format, &items, &remaining, &data);
    if (data != nullptr)
        XFree (data);
    return status == Success && items > 0;
}

void stop (pid_t process)
{
    if (process > 0)
    {
        // Sends SIGTERM, then waits to reap the child, so the process is gone before this returns.
        kill (process, SIGTERM);
        waitpid (process, nullptr, 0);
    }
}
} // namespace

// start() runs only when the existing display does not answer.
PrivateDisplay::PrivateDisplay() { ready = displayAnswers() || start(); }

PrivateDisplay::~PrivateDisplay()
{
    // The window manager is stopped first, while the server it connects to is still running.
    stop (windowManager);
    stop (server);
}

void PrivateDisplay::startWindowManager()
{
    windowManager = fork();
    // The child replaces itself with openbox. If exec fails, _exit(127) ends the child without
    // running the parent's atexit handlers.
    if (windowManager == 0)
    {
        // Its complaints about missing desktop menus are of no interest here.
        if (const auto quiet = open ("/dev/null", O_WRONLY); quiet >= 0)
        {
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
        }
        execlp ("openbox", "openbox", "--sm-disable", static_cast<char*> (nullptr));
        _exit (127);
    }

    // Runs in the parent and connects through the DISPLAY that start() has just set.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // Checks every 50 ms, up to 100 times (about 5 s), and returns either way.
    for (int attempt = 0; attempt < 100 && ! windowManagerRuns (display); ++attempt)
        usleep (50000);
    XCloseDisplay (display);
}

bool PrivateDisplay::start()
{
    int numberPipe[2];
    if (pipe (numberPipe) != 0)
        return false;

    server = fork();
    if (server == 0)
    {
        close (numberPipe[0]);
        // -displayfd makes Xvfb choose a free display number and write it to this descriptor.
        const auto fd = std::to_string (numberPipe[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-dpi", "96", "-nolisten",
                "tcp", "+extension", "GLX", static_cast<char*> (nullptr));
        _exit (127);
    }
    // The parent closes the write end, so read sees end-of-file if Xvfb exits without writing.
    close (numberPipe[1]);
    if (server < 0)
    {
        close (numberPipe[0]);
        return false;
    }

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd wait { numberPipe[0], POLLIN, 0 };
    char c = 0;
    // Reads one byte at a time until a newline, end-of-file, an error, or 20 s with no data.
    while (poll (&wait, 1, 20000) > 0 && read (numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (numberPipe[0]);
    if (number.empty())
    {
        std::fprintf (stderr, "tessival-shot: Xvfb did not start\n");
        return false;
    }

    setenv ("DISPLAY", (":" + number).c_str(), 1);
    // LIBGL_ALWAYS_SOFTWARE makes Mesa render in software. Both variables are inherited by child
    // processes such as the window manager.
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    startWindowManager();
    return true;
}
} // namespace tessival::shot
