// What a plug-in host does before it shows an editor, and the framework only does for its own
// applications: make Xlib safe for the GL render thread (which talks to the display alongside
// the message thread), and report X errors instead of letting Xlib's default handler end the
// process. Linked into every test program and tool that opens windows; runs before main.
#include <cstdio>

#include <X11/Xlib.h>

namespace
{
int reportXError (Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText (display, error->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error ignored: %s (request %d.%d)\n", text, error->request_code, error->minor_code);
    return 0;
}

const bool xlibReady = []
{
    XInitThreads();
    XSetErrorHandler (reportXError);
    return true;
}();
} // namespace
