// The Xlib side of the test's X server, apart from the header: Xlib's names (Font, None, Bool)
// would reach into the code that includes it.
#include "testing/XServer.h"

#include <X11/Xlib.h>

namespace Testing
{

bool XServer::DestroyWindow(unsigned long window) const
{
    ::Display* connection = XOpenDisplay(mDisplay.c_str());
    if (connection == nullptr)
        return false;
    XDestroyWindow(connection, window);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

} // namespace Testing
