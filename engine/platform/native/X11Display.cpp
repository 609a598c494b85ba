// The connection to the X server: opening it, recording request errors, the screen's size.

#include "platform/native/X11Internal.h"

#include "foundation/Logger.h"

#include <X11/XKBlib.h>

#include <cstdlib>

namespace tessera
{

namespace
{
// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const NATIVE_CONNECT_REPORTER = "tessera::native::connect";
} // namespace
namespace native
{
namespace
{

Display* connection = nullptr;
Atom wmDeleteWindow = 0;
int lastError = 0;

// Xlib's default handler ends the process; a failing request is recorded instead and the
// caller that cares reads it.
int recordError(Display*, XErrorEvent* event)
{
    lastError = event->error_code;
    return 0;
}

// A server busy accepting many clients at once may refuse a connection for a moment.
bool openDisplay()
{
    if (connection)
        return true;
    for (int attempt = 0; attempt < 10 && !connection; ++attempt)
    {
        if (attempt > 0)
            sleep(50 * static_cast<unsigned int>(attempt));
        connection = XOpenDisplay(nullptr);
    }
    if (!connection)
        return false;
    XSetErrorHandler(recordError);
    // Held keys then repeat as key-downs without releases in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(connection, True, &supported);
    wmDeleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    return true;
}

} // namespace

Display* display()
{
    if (!openDisplay())
    {
        const char* name = std::getenv("DISPLAY");
        Logger::fatal(NATIVE_CONNECT_REPORTER, "Failed to open the X display '%s'.", name ? name : "");
    }
    return connection;
}

void disconnect()
{
    if (!connection)
        return;
    XCloseDisplay(connection);
    connection = nullptr;
}

Display* openedDisplay()
{
    return connection;
}

Atom deleteWindowAtom()
{
    return wmDeleteWindow;
}

int lastXError()
{
    if (connection)
        XSync(connection, False);
    const int error = lastError;
    lastError = 0;
    return error;
}

void connect()
{
    display();
}

bool hasDisplay()
{
    return openDisplay();
}

int getLastError()
{
    return lastXError();
}

int getScreenWidth()
{
    Display* dpy = display();
    return DisplayWidth(dpy, DefaultScreen(dpy));
}

int getScreenHeight()
{
    Display* dpy = display();
    return DisplayHeight(dpy, DefaultScreen(dpy));
}

} // namespace native
} // namespace tessera
